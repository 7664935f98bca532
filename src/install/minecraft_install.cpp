#include "install/minecraft_install.hpp"

#include <optional>

#include "install/canonical_json.hpp"
#include "install/download_all.hpp"
#include "install/fabric_profile.hpp"
#include "install/failure.hpp"
#include "install/file_digest.hpp"
#include "install/game_layout.hpp"
#include "install/install_progress.hpp"
#include "install/maven_path.hpp"
#include "install/metadata_files.hpp"
#include "install/rules.hpp"
#include "routines/http_client.hpp"
#include "routines/json_fields.hpp"

namespace vesk::install {
namespace {

constexpr std::string_view java_component = "java-runtime-epsilon";

bool document_is_pinned_release(const nlohmann::json& document) {
  const auto* id = string_member(document, "id");
  const auto* component = string_member(member_at(document, "/javaVersion"), "component");
  const auto major = as_unsigned(find_member_at(document, "/javaVersion/majorVersion"));
  return id != nullptr && *id == game_version && major && *major == 25 && component != nullptr &&
         *component == java_component;
}

// The loader profile to list libraries from: none without Fabric, the stored one when
// it still matches its pin, else a freshly fetched and verified one (then stored).
std::expected<nlohmann::json, std::string> settle_loader_profile(const routines::HttpClient& client,
                                                                 const std::filesystem::path& game_dir,
                                                                 bool with_fabric, const InstallSources& sources) {
  if (!with_fabric) {
    return nlohmann::json{{"libraries", nlohmann::json::array()}};
  }
  const auto& pin = sources.pins.fabric_profile_sha256;
  std::optional<nlohmann::json> stored;
  if (auto read = read_json_file(game_dir, loader_profile_rel())) {
    stored = std::move(*read);
  }
  if (auto kept = filter_pinned_fabric_profile(std::move(stored), pin)) {
    return std::move(*kept);
  }
  auto fetched = routines::fetch_json(client, sources.fabric_profile_url());
  if (!fetched) {
    return fail(fetched.error());
  }
  if (auto pinned = require_pinned_profile(*fetched, pin, "Fabric profile checksum does not match"); !pinned) {
    return fail(pinned.error());
  }
  if (auto written = write_file_atomic(game_dir, loader_profile_rel(), canonical_json_text(*fetched)); !written) {
    return fail(written.error());
  }
  return std::move(*fetched);
}

std::expected<void, std::string> add_game_libraries(const nlohmann::json& document, const platform::GamePlatform& host,
                                                    std::vector<DownloadItem>& items) {
  const auto libraries = routines::required_array(document, "libraries");
  if (!libraries) {
    return fail(libraries.error());
  }
  const AllowedEntryVisitor add = [&items, &host](const nlohmann::json& library) -> std::expected<void, std::string> {
    const auto* artifact = find_member_at(library, "/downloads/artifact");
    if (artifact == nullptr) {
      return {};
    }
    const auto path = routines::required_str(*artifact, "path");
    if (!path) {
      return fail(path.error());
    }
    if (!is_wanted_library(*path, host)) {
      return {};
    }
    auto item = parse_download_descriptor(library_rel(*path), *artifact);
    if (!item) {
      return fail(item.error());
    }
    items.push_back(std::move(*item));
    return {};
  };
  return for_each_allowed(*libraries, host, add);
}

std::expected<void, std::string> add_loader_libraries(const nlohmann::json& profile, const InstallSources& sources,
                                                      std::vector<DownloadItem>& items) {
  const auto libraries = routines::required_array(profile, "libraries");
  if (!libraries) {
    return fail(libraries.error());
  }
  for (const auto& library : libraries->get()) {
    const auto maven = maven_library(library);
    if (!maven) {
      return fail(maven.error());
    }
    std::string digest;
    if (maven->name == pinned_loader_library) {
      digest = sources.pins.fabric_loader_library_sha256;
    } else {
      const auto sha256 = routines::required_str(library, "sha256");
      if (!sha256) {
        return fail(sha256.error());
      }
      digest = *sha256;
    }
    const auto url = routines::required_str(library, "url");
    if (!url) {
      return fail(url.error());
    }
    std::string_view base = *url;
    while (base.ends_with('/')) {
      base.remove_suffix(1);
    }
    items.push_back(DownloadItem{library_rel(maven->path), std::string(base) + "/" + maven->path, std::move(digest),
                                 as_unsigned(find_member_at(library, "/size"))});
  }
  return {};
}

// Hash -> size over the index's objects in name order; a hash listed twice is fetched once.
std::expected<std::map<std::string, std::uint64_t>, std::string> asset_sizes(const nlohmann::json& index) {
  const auto* objects = find_member_at(index, "/objects");
  if (objects == nullptr || !objects->is_object()) {
    return fail("Minecraft asset index is invalid");
  }
  std::map<std::string, std::uint64_t> assets;
  for (const auto& object : *objects) {
    const auto hash = routines::required_str(object, "hash");
    if (!hash) {
      return fail(hash.error());
    }
    if (!is_sha1_text(*hash)) {
      return fail("Invalid Minecraft asset hash");
    }
    const auto size = as_unsigned(find_member_at(object, "/size"));
    if (!size) {
      return fail("Missing Minecraft asset size");
    }
    const auto [entry, inserted] = assets.emplace(*hash, *size);
    if (!inserted && entry->second != *size) {
      return fail("Inconsistent Minecraft asset size");
    }
  }
  return assets;
}

}  // namespace

std::vector<DownloadItem> asset_download_items(const std::map<std::string, std::uint64_t>& assets,
                                               const InstallSources& sources) {
  std::vector<DownloadItem> items;
  items.reserve(assets.size());
  for (const auto& [hash, size] : assets) {
    items.push_back(DownloadItem{asset_object_rel(hash), sources.asset_url(hash), hash, size});
  }
  return items;
}

std::expected<void, std::string> install_minecraft_fabric(const routines::HttpClient& client,
                                                          const std::filesystem::path& game_dir, bool with_fabric,
                                                          const InstallSources& sources, const DownloadLimits& limits) {
  set_install_phase("Minecraft & Fabric", 2);
  const std::string document_rel = version_document_rel();
  if (auto fetched = download_file(client, game_dir, document_rel, sources.version_document_url(),
                                   sources.pins.version_document_sha1, std::nullopt, limits);
      !fetched) {
    return fail(fetched.error());
  }
  const auto document = read_json_file(game_dir, document_rel);
  if (!document) {
    return fail(document.error());
  }
  if (!document_is_pinned_release(*document)) {
    return fail("Minecraft metadata do not match the Cindral release");
  }
  tick_install_progress();

  const auto profile = settle_loader_profile(client, game_dir, with_fabric, sources);
  if (!profile) {
    return fail(profile.error());
  }
  tick_install_progress();

  std::vector<DownloadItem> items;
  auto client_jar = parse_download_descriptor(client_jar_rel(), member_at(*document, "/downloads/client"));
  if (!client_jar) {
    return fail(client_jar.error());
  }
  items.push_back(std::move(*client_jar));
  if (auto added = add_game_libraries(*document, sources.game_platform, items); !added) {
    return fail(added.error());
  }
  if (auto added = add_loader_libraries(*profile, sources, items); !added) {
    return fail(added.error());
  }
  const auto& asset_index = member_at(*document, "/assetIndex");
  const auto index_id = routines::required_str(asset_index, "id");
  if (!index_id) {
    return fail(index_id.error());
  }
  const std::string index_rel = asset_index_rel(*index_id);
  auto index_item = parse_download_descriptor(index_rel, asset_index);
  if (!index_item) {
    return fail(index_item.error());
  }
  items.push_back(std::move(*index_item));
  if (const auto* logging = find_member_at(*document, "/logging/client/file")) {
    const auto id = routines::required_str(*logging, "id");
    if (!id) {
      return fail(id.error());
    }
    auto logging_item = parse_download_descriptor(log_config_rel(*id), *logging);
    if (!logging_item) {
      return fail(logging_item.error());
    }
    items.push_back(std::move(*logging_item));
  }
  if (auto downloaded = download_all(client, game_dir, "Minecraft & Fabric · libraries", items, limits); !downloaded) {
    return fail(downloaded.error());
  }

  const auto index = read_json_file(game_dir, index_rel);
  if (!index) {
    return fail(index.error());
  }
  auto assets = asset_sizes(*index);
  if (!assets) {
    return fail(assets.error());
  }
  const auto asset_items = asset_download_items(*assets, sources);
  return download_all(client, game_dir, "Minecraft · assets", asset_items, limits);
}

}  // namespace vesk::install
