#include "install/minecraft_install.hpp"

#include <optional>

#include "install/canonical_json.hpp"
#include "install/download_all.hpp"
#include "install/fabric_profile.hpp"
#include "install/file_digest.hpp"
#include "install/install_progress.hpp"
#include "install/maven_path.hpp"
#include "install/metadata_files.hpp"
#include "install/rules.hpp"
#include "shell/routines/http_client.hpp"

namespace vesk::install {
namespace {

using Failure = std::unexpected<std::string>;
Failure fail(std::string text) { return Failure(std::move(text)); }

constexpr std::string_view java_component = "java-runtime-epsilon";

std::string profile_rel() { return std::string("versions/") + loader_profile_id + "/" + loader_profile_id + ".json"; }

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
  std::optional<nlohmann::json> stored;
  if (auto read = read_json_file(game_dir, profile_rel())) {
    stored = std::move(*read);
  }
  if (auto kept = filter_pinned_fabric_profile(std::move(stored), sources.pins.fabric_profile_sha256)) {
    return std::move(*kept);
  }
  auto fetched = routines::fetch_json(client, sources.fabric_profile_url());
  if (!fetched) {
    return fail(fetched.error());
  }
  if (!fetched->is_object()) {
    return fail("Invalid Fabric profile");
  }
  remove_profile_time_fields(*fetched);
  if (!fabric_profile_matches_pin(*fetched, sources.pins.fabric_profile_sha256)) {
    return fail("Fabric profile checksum does not match");
  }
  if (auto written = write_file_atomic(game_dir, profile_rel(), canonical_json_text(*fetched)); !written) {
    return fail(written.error());
  }
  return std::move(*fetched);
}

std::expected<void, std::string> add_game_libraries(const nlohmann::json& document, std::vector<DownloadItem>& items) {
  const auto libraries = require_array(document, "libraries");
  if (!libraries) {
    return fail(libraries.error());
  }
  const std::string os_version = host_os_version();
  for (const auto& library : **libraries) {
    const auto allowed = rules_allow(library, os_version);
    if (!allowed) {
      return fail(allowed.error());
    }
    const auto* artifact = find_member_at(library, "/downloads/artifact");
    if (!*allowed || artifact == nullptr) {
      continue;
    }
    const auto path = require_string(*artifact, "path");
    if (!path) {
      return fail(path.error());
    }
    if (!is_wanted_library(**path)) {
      continue;
    }
    auto item = parse_download_descriptor("libraries/" + **path, *artifact);
    if (!item) {
      return fail(item.error());
    }
    items.push_back(std::move(*item));
  }
  return {};
}

std::expected<void, std::string> add_loader_libraries(const nlohmann::json& profile, const InstallSources& sources,
                                                      std::vector<DownloadItem>& items) {
  const auto libraries = require_array(profile, "libraries");
  if (!libraries) {
    return fail(libraries.error());
  }
  for (const auto& library : **libraries) {
    const auto name = require_string(library, "name");
    if (!name) {
      return fail(name.error());
    }
    const auto maven = maven_path(**name);
    if (!maven) {
      return fail(maven.error());
    }
    std::string digest;
    if (**name == pinned_loader_library) {
      digest = sources.pins.fabric_loader_library_sha256;
    } else {
      const auto sha256 = require_string(library, "sha256");
      if (!sha256) {
        return fail(sha256.error());
      }
      digest = **sha256;
    }
    const auto url = require_string(library, "url");
    if (!url) {
      return fail(url.error());
    }
    std::string base = **url;
    while (base.ends_with('/')) {
      base.pop_back();
    }
    items.push_back(DownloadItem{"libraries/" + *maven, base + "/" + *maven, std::move(digest),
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
    const auto hash = require_string(object, "hash");
    if (!hash) {
      return fail(hash.error());
    }
    if ((*hash)->size() != 40 || !is_file_digest_text(**hash)) {
      return fail("Invalid Minecraft asset hash");
    }
    const auto size = as_unsigned(find_member_at(object, "/size"));
    if (!size) {
      return fail("Missing Minecraft asset size");
    }
    const auto [entry, inserted] = assets.emplace(**hash, *size);
    if (!inserted && entry->second != *size) {
      return fail("Inconsistent Minecraft asset size");
    }
  }
  return assets;
}

}  // namespace

std::vector<DownloadItem> asset_download_items(std::map<std::string, std::uint64_t> assets,
                                               const InstallSources& sources) {
  std::vector<DownloadItem> items;
  items.reserve(assets.size());
  for (auto& [hash, size] : assets) {
    const std::string prefix = hash.substr(0, 2);
    items.push_back(DownloadItem{"assets/objects/" + prefix + "/" + hash, sources.asset_url(hash), hash, size});
  }
  return items;
}

std::expected<void, std::string> install_minecraft_fabric(const routines::HttpClient& client,
                                                          const std::filesystem::path& game_dir, bool with_fabric,
                                                          const InstallSources& sources, const DownloadLimits& limits) {
  set_install_phase("Minecraft & Fabric", 2);
  const std::string document_rel = std::string("versions/") + game_version + "/" + game_version + ".json";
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
  auto client_jar = parse_download_descriptor(std::string("versions/") + game_version + "/" + game_version + ".jar",
                                              member_at(*document, "/downloads/client"));
  if (!client_jar) {
    return fail(client_jar.error());
  }
  items.push_back(std::move(*client_jar));
  if (auto added = add_game_libraries(*document, items); !added) {
    return fail(added.error());
  }
  if (auto added = add_loader_libraries(*profile, sources, items); !added) {
    return fail(added.error());
  }
  const auto& asset_index = member_at(*document, "/assetIndex");
  const auto index_id = require_string(asset_index, "id");
  if (!index_id) {
    return fail(index_id.error());
  }
  const std::string index_rel = "assets/indexes/" + **index_id + ".json";
  auto index_item = parse_download_descriptor(index_rel, asset_index);
  if (!index_item) {
    return fail(index_item.error());
  }
  items.push_back(std::move(*index_item));
  if (const auto* logging = find_member_at(*document, "/logging/client/file")) {
    const auto id = require_string(*logging, "id");
    if (!id) {
      return fail(id.error());
    }
    auto logging_item = parse_download_descriptor("assets/log_configs/" + **id, *logging);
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
  const auto asset_items = asset_download_items(std::move(*assets), sources);
  return download_all(client, game_dir, "Minecraft · assets", asset_items, limits);
}

}  // namespace vesk::install
