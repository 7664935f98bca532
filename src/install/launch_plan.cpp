#include "install/launch_plan.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>

#include "common/utf8.hpp"
#include "install/download_item.hpp"
#include "install/fabric_profile.hpp"
#include "install/failure.hpp"
#include "install/file_digest.hpp"
#include "install/game_layout.hpp"
#include "install/launch_plan_digests.hpp"
#include "install/maven_path.hpp"
#include "install/metadata_files.hpp"
#include "install/parallel_digest.hpp"
#include "install/rules.hpp"
#include "platform/path_list.hpp"
#include "routines/error_text.hpp"
#include "routines/json_fields.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

constexpr std::string_view knot_main_class = "net.fabricmc.loader.impl.launch.knot.KnotClient";
constexpr std::string_view vanilla_main_class = "net.minecraft.client.main.Main";
constexpr std::uint64_t required_java_major = 25;

bool is_plain_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::expected<std::string, std::string> read_text_file(const std::filesystem::path& path) {
  auto text = read_whole_file(path);
  if (text && !is_valid_utf8(*text)) {
    return fail("stream did not contain valid UTF-8");
  }
  return text;
}

bool java_major_is_required(const nlohmann::json& document) {
  const auto major = as_unsigned(find_member_at(document, "/javaVersion/majorVersion"));
  return major && *major == required_java_major;
}

// Classpath entries in first-seen order; an equal path is entered once.
class ClasspathBuilder {
 public:
  void add_unique(const std::filesystem::path& path) {
    std::string text = path.string();
    if (std::find(entries_.begin(), entries_.end(), text) == entries_.end()) {
      entries_.push_back(std::move(text));
    }
  }
  void add(const std::filesystem::path& path) { entries_.push_back(path.string()); }
  [[nodiscard]] const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

// Verifies the loader profile's libraries (Fabric mode) and enters them.
std::expected<void, std::string> add_profile_libraries(const nlohmann::json& profile, const LaunchPlanRequest& request,
                                                       const platform::GamePlatform& host, const DigestAnswers& answers,
                                                       ClasspathBuilder& classpath) {
  const auto libraries = routines::required_array(profile, "libraries");
  if (!libraries) {
    return fail(libraries.error());
  }
  const AllowedEntryVisitor verify = [&](const nlohmann::json& library) -> std::expected<void, std::string> {
    const auto maven = maven_library(library);
    if (!maven) {
      return fail(maven.error());
    }
    const std::string rel = library_rel(maven->path);
    const auto path = routines::safe_join(request.shared_dir, rel);
    if (!path) {
      return fail(path.error());
    }
    if (!is_plain_file(*path)) {
      return fail("Chybí Fabric knihovna: " + rel);
    }
    std::string digest;
    if (const auto* sha256 = string_member(library, "sha256")) {
      digest = *sha256;
    } else if (const auto* sha1 = string_member(library, "sha1");
               sha1 != nullptr && find_member_at(library, "/sha256") == nullptr) {
      digest = *sha1;
    } else if (maven->name == pinned_loader_library) {
      digest = request.pins.fabric_loader_library_sha256;
    } else {
      return fail("Chybí kontrolní součet knihovny Fabric");
    }
    const auto size = as_unsigned(find_member_at(library, "/size"));
    if (!answers.matches(*path, digest, size)) {
      return fail("Neplatná Fabric knihovna: " + rel);
    }
    classpath.add_unique(*path);
    return {};
  };
  return for_each_allowed(*libraries, host, verify);
}

// Verifies the game's libraries, enters them and counts the native archives.
std::expected<std::uint64_t, std::string> add_game_libraries(const nlohmann::json& document,
                                                             const LaunchPlanRequest& request,
                                                             const platform::GamePlatform& host,
                                                             const DigestMatcher& matches,
                                                             ClasspathBuilder& classpath) {
  const auto libraries = routines::required_array(document, "libraries");
  if (!libraries) {
    return fail(libraries.error());
  }
  std::uint64_t natives = 0;
  const AllowedEntryVisitor verify = [&](const nlohmann::json& library) -> std::expected<void, std::string> {
    if (const auto* artifact = find_member_at(library, "/downloads/artifact")) {
      const auto path_text = routines::required_str(*artifact, "path");
      if (!path_text) {
        return fail(path_text.error());
      }
      if (is_skipped_native(*path_text, host)) {
        return {};  // the whole library, its natives map included
      }
      const auto verified = check_download_entry(request.shared_dir, library_rel(*path_text), *artifact, matches);
      if (!verified) {
        return fail(verified.error());
      }
      classpath.add_unique(*verified);
      if (is_native_archive(*path_text, host)) {
        ++natives;
      }
    }
    // A "natives" map keyed by this system's name lists archives that would need extracting.
    const auto* natives_map = find_member_at(library, "/natives");
    if (natives_map != nullptr && natives_map->is_object() && natives_map->contains(host.rules_os_name)) {
      return fail("Tento profil vyžaduje samostatnou extrakci nativních knihoven");
    }
    return {};
  };
  auto walked = for_each_allowed(*libraries, host, verify);
  if (!walked) {
    return fail(walked.error());
  }
  if (natives == 0) {
    return fail("Required native Minecraft libraries are missing.");
  }
  return natives;
}

// Verifies the asset index and every asset object; answers the number of objects.
std::expected<std::pair<std::string, std::uint64_t>, std::string> check_assets(const nlohmann::json& document,
                                                                               const LaunchPlanRequest& request,
                                                                               const DigestAnswers& answers) {
  const auto* asset_index = find_member_at(document, "/assetIndex");
  if (asset_index == nullptr) {
    return fail("Chybí asset index");
  }
  const auto id = routines::required_str(*asset_index, "id");
  if (!id) {
    return fail(id.error());
  }
  const std::string index_rel = asset_index_rel(*id);
  const DigestMatcher matches = [&answers](const std::filesystem::path& path, std::string_view digest,
                                           std::optional<std::uint64_t> size) {
    return answers.matches(path, digest, size);
  };
  if (auto verified = check_download_entry(request.shared_dir, index_rel, *asset_index, matches); !verified) {
    return fail(verified.error());
  }
  const auto index = read_json_file(request.shared_dir, index_rel);
  if (!index) {
    return fail(index.error());
  }
  const auto* objects = find_member_at(*index, "/objects");
  if (objects == nullptr || !objects->is_object()) {
    return fail("Chybí assets");
  }
  for (const auto& object : *objects) {
    const auto hash = routines::required_str(object, "hash");
    if (!hash) {
      return fail(hash.error());
    }
    const std::string hash_text(*hash);
    if (!is_sha1_text(hash_text)) {
      return fail("Neplatný asset hash");
    }
    const auto size = as_unsigned(find_member_at(object, "/size"));
    if (!size) {
      return fail("Chybí velikost assetu");
    }
    const auto path = answers.join(request.shared_dir, asset_object_rel(hash_text));
    if (!path) {
      return fail(path.error());
    }
    if (!answers.matches(*path, hash_text, size)) {
      return fail("Poškozený asset: " + hash_text);
    }
  }
  return std::pair<std::string, std::uint64_t>{std::string(*id), objects->size()};
}

// The Java runtime's version, checked to be the required major version.
std::expected<std::string, std::string> check_java(const LaunchPlanRequest& request, std::filesystem::path& java_exe) {
  const auto exe = routines::safe_join(request.java_home, request.game_platform.java_exe);
  if (!exe) {
    return fail(exe.error());
  }
  if (!is_plain_file(*exe)) {
    return fail("Chybí spravovaná Java");
  }
  java_exe = *exe;
  const auto release = routines::safe_join(request.java_home, "release");
  if (!release) {
    return fail(release.error());
  }
  const auto text = read_text_file(*release);
  if (!text) {
    return fail(text.error());
  }
  auto version = release_java_version(*text);
  if (!version) {
    return version;
  }
  const auto major = java_major_version(*version);
  if (!major || *major != required_java_major) {
    return fail("Vyžaduje se Java " + std::to_string(required_java_major));
  }
  return version;
}

// The loader profile of the mode: verified stored profile, or the built-in vanilla one.
std::expected<nlohmann::json, std::string> settle_profile(const nlohmann::json& document,
                                                          const LaunchPlanRequest& request) {
  if (request.mode == LaunchMode::Vanilla) {
    const auto id = routines::required_str(document, "id");
    if (!id) {
      return fail(id.error());
    }
    if (*id != game_version || !java_major_is_required(document)) {
      return fail("Invalid vanilla profile");
    }
    const auto main_class = routines::required_str(document, "mainClass");
    if (!main_class) {
      return fail(main_class.error());
    }
    if (*main_class != vanilla_main_class) {
      return fail("Invalid vanilla profile");
    }
    return nlohmann::json{{"libraries", nlohmann::json::array()}, {"mainClass", vanilla_main_class}};
  }
  auto profile = read_json_file(request.shared_dir, loader_profile_rel());
  if (!profile) {
    return fail(profile.error());
  }
  const auto& pin = request.pins.fabric_profile_sha256;
  if (auto pinned = require_pinned_profile(*profile, pin, "Invalid pinned Fabric profile"); !pinned) {
    return fail(pinned.error());
  }
  const auto check = [](const nlohmann::json& value, std::string_view key,
                        std::string_view expected) -> std::expected<void, std::string> {
    const auto text = routines::required_str(value, key);
    if (!text) {
      return fail(text.error());
    }
    if (*text != expected) {
      return fail("Invalid pinned Fabric profile");
    }
    return {};
  };
  if (auto ok = check(document, "id", game_version); !ok) {
    return fail(ok.error());
  }
  if (!java_major_is_required(document)) {
    return fail("Invalid pinned Fabric profile");
  }
  for (const auto& [key, expected] : {std::pair<std::string_view, std::string_view>{"id", loader_profile_id},
                                      {"inheritsFrom", game_version},
                                      {"mainClass", knot_main_class}}) {
    if (auto ok = check(*profile, key, expected); !ok) {
      return fail(ok.error());
    }
  }
  return std::move(*profile);
}

bool any_contains(const std::vector<std::string>& texts, std::string_view needle) {
  return std::any_of(texts.begin(), texts.end(),
                     [needle](const std::string& text) { return text.find(needle) != std::string::npos; });
}

}  // namespace

std::expected<std::string, std::string> release_java_version(std::string_view release_text) {
  std::size_t start = 0;
  while (start <= release_text.size()) {
    const auto end = release_text.find('\n', start);
    std::string_view line = release_text.substr(start,
                                                end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    if (line.starts_with("JAVA_VERSION=")) {
      std::string_view value = line.substr(13);
      while (value.starts_with('"')) {
        value.remove_prefix(1);
      }
      while (value.ends_with('"')) {
        value.remove_suffix(1);
      }
      return std::string(value);
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  return fail("Chybí verze Javy");
}

std::optional<std::uint64_t> java_major_version(std::string_view version) {
  std::string_view major = version.substr(0, version.find('.'));
  if (major.starts_with('+')) {
    major.remove_prefix(1);
  }
  if (major.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : major) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

std::expected<std::vector<std::string>, std::string> parse_launch_arguments(const nlohmann::json& document,
                                                                            std::string_view key,
                                                                            const platform::GamePlatform& host) {
  std::vector<std::string> arguments;
  const auto* list = find_member_at(document, "/arguments/" + std::string(key));
  if (list == nullptr) {
    return arguments;
  }
  if (!list->is_array()) {
    return fail("Neplatný seznam argumentů");
  }
  for (const auto& element : *list) {
    if (element.is_string()) {
      arguments.push_back(element.get<std::string>());
      continue;
    }
    const auto allowed = rules_allow(element, host);
    if (!allowed) {
      return fail(allowed.error());
    }
    if (!*allowed) {
      continue;
    }
    const auto* value = find_member_at(element, "/value");
    if (value == nullptr) {
      return fail("Chybí argument");
    }
    if (value->is_string()) {
      arguments.push_back(value->get<std::string>());
    } else if (value->is_array()) {
      for (const auto& part : *value) {
        if (!part.is_string()) {
          return fail("Neplatný argument");
        }
        arguments.push_back(part.get<std::string>());
      }
    } else {
      return fail("Neplatné argumenty");
    }
  }
  return arguments;
}

std::expected<LaunchPlan, std::string> build_launch_plan(LaunchPlanRequest request) {
  LaunchPlan plan;
  const auto java_version = check_java(request, plan.java_exe);
  if (!java_version) {
    return fail(java_version.error());
  }
  if (request.ram_mb > max_launch_ram_mb) {
    return fail("Pro první test nastav nejvýše 8192 MiB RAM");
  }
  const std::string document_rel = version_document_rel();
  const auto document_path = routines::safe_join(request.shared_dir, document_rel);
  if (!document_path) {
    return fail(document_path.error());
  }
  if (!file_matches_digest(*document_path, request.pins.alternate_version_document_sha1, std::nullopt) &&
      !file_matches_digest(*document_path, request.pins.version_document_sha1, std::nullopt)) {
    return fail("Neověřená metadata Minecraftu. Vyžaduje se schválený instalační profil.");
  }
  const auto document = read_json_file(request.shared_dir, document_rel);
  if (!document) {
    return fail(document.error());
  }
  const auto profile = settle_profile(*document, request);
  if (!profile) {
    return fail(profile.error());
  }
  const auto main_class = routines::required_str(*profile, "mainClass");
  if (!main_class) {
    return fail(main_class.error());
  }
  const platform::GamePlatform& host = request.game_platform;

  // Every file the walk below will check is hashed first, on up to twelve threads; the
  // walk then takes the answers in its own order, so its first failure is unchanged.
  DigestAnswers answers;
  answers.prepare(request.shared_dir, launch_plan_digest_checks(*document, request));
  const DigestMatcher matches = [&answers](const std::filesystem::path& path, std::string_view digest,
                                           std::optional<std::uint64_t> size) {
    return answers.matches(path, digest, size);
  };

  ClasspathBuilder classpath;
  if (auto added = add_profile_libraries(*profile, request, host, answers, classpath); !added) {
    return fail(added.error());
  }
  const auto natives = add_game_libraries(*document, request, host, matches, classpath);
  if (!natives) {
    return fail(natives.error());
  }

  const auto* client = find_member_at(*document, "/downloads/client");
  if (client == nullptr) {
    return fail("Chybí klient");
  }
  auto client_jar = check_download_entry(request.shared_dir, client_jar_rel(), *client, matches);
  if (!client_jar && request.mode == LaunchMode::Fabric) {
    client_jar = check_download_entry(request.shared_dir, loader_client_jar_rel(), *client, matches);
  }
  if (!client_jar) {
    return fail(client_jar.error());
  }
  classpath.add(*client_jar);

  const auto assets = check_assets(*document, request, answers);
  if (!assets) {
    return fail(assets.error());
  }

  if (const auto* logging = find_member_at(*document, "/logging/client/file")) {
    const auto id = routines::required_str(*logging, "id");
    if (!id) {
      return fail(id.error());
    }
    if (auto verified = check_download_entry(request.shared_dir, log_config_rel(*id), *logging, matches); !verified) {
      return fail(verified.error());
    }
  }

  for (const auto& [key, target] : {std::pair<std::string_view, std::vector<std::string>*>{"jvm", &plan.jvm_arguments},
                                    {"game", &plan.game_arguments}}) {
    for (const nlohmann::json* source : {&*document, &*profile}) {
      auto parsed = parse_launch_arguments(*source, key, host);
      if (!parsed) {
        return fail(parsed.error());
      }
      target->insert(target->end(), std::make_move_iterator(parsed->begin()), std::make_move_iterator(parsed->end()));
    }
  }
  if (!any_contains(plan.jvm_arguments, "${classpath}") || !any_contains(plan.game_arguments, "${auth_access_token}")) {
    return fail("Chybí spouštěcí nebo autentizační parametry");
  }

  auto joined = platform::join_path_list(host.path_list, classpath.entries());
  if (!joined) {
    return fail(routines::join_paths_error_text(joined.error()));
  }
  auto assets_dir = routines::safe_join(request.shared_dir, "assets");
  if (!assets_dir) {
    return fail(assets_dir.error());
  }

  const bool fabric = request.mode == LaunchMode::Fabric;
  plan.minecraft_version = game_version;
  plan.fabric_version = fabric ? loader_version : "";
  plan.main_class = std::string(*main_class);
  plan.ram_mb = request.ram_mb;
  plan.java_version = *java_version;
  plan.classpath_entries = classpath.entries().size();
  plan.native_jars = *natives;
  plan.checked_assets = assets->second;
  plan.jvm_argument_count = plan.jvm_arguments.size();
  plan.game_argument_count = plan.game_arguments.size();
  plan.authentication_required = true;
  plan.game_dir = std::move(request.game_dir);
  plan.classpath = std::move(*joined);
  plan.asset_index = assets->first;
  plan.assets_dir = std::move(*assets_dir);
  return plan;
}

}  // namespace vesk::install
