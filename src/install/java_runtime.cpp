#include "install/java_runtime.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "install/download_all.hpp"
#include "install/download_item.hpp"
#include "install/failure.hpp"
#include "install/file_digest.hpp"
#include "install/metadata_files.hpp"
#include "routines/error_text.hpp"
#include "routines/http_client.hpp"
#include "routines/json_fields.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

constexpr std::array<std::string_view, 4> licence_files = {"LICENSE", "ADDITIONAL_LICENSE_INFO", "ASSEMBLY_EXCEPTION",
                                                           "cldr.md"};

bool is_module_name(std::string_view module) {
  if (module.empty() || module == "." || module == "..") {
    return false;
  }
  for (const char c : module) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    if (!ok) {
      return false;
    }
  }
  return true;
}

// The first build of the system's entry whose name begins "25." (the publisher's order, not
// the highest).
const nlohmann::json* first_java25_build(const nlohmann::json& index, std::string_view system_key) {
  if (!index.is_object()) {
    return nullptr;
  }
  const auto system = index.find(system_key);
  if (system == index.end() || !system->is_object()) {
    return nullptr;
  }
  const auto builds = system->find("java-runtime-epsilon");
  if (builds == system->end() || !builds->is_array() || builds->empty()) {
    return nullptr;
  }
  for (const auto& build : *builds) {
    const auto* name = find_member_at(build, "/version/name");
    if (name != nullptr && name->is_string()) {
      const auto& text = name->get_ref<const std::string&>();
      if (text.size() >= 3 && text.starts_with("25.")) {
        return &build;
      }
    }
  }
  return nullptr;
}

struct JavaLink {
  std::string name;
  std::string target;
};

// Replaces each licence link by a copy of the file it points to.
std::expected<void, std::string> materialise_links(const platform::GamePlatform& game_platform,
                                                   const std::filesystem::path& home, const nlohmann::json& files,
                                                   const std::vector<JavaLink>& links) {
  for (const auto& link : links) {
    const auto resolved = resolve_java_licence_link(game_platform, link.name, link.target);
    if (!resolved) {
      return fail(resolved.error());
    }
    const auto entry = files.find(*resolved);
    if (entry == files.end()) {
      return fail("Java licence target is missing");
    }
    const auto* type = string_member(*entry, "type");
    if (type == nullptr || *type != "file") {
      return fail("Java licence must refer to a file");
    }
    const auto link_path = routines::safe_join(home, link.name);
    if (!link_path) {
      return fail(link_path.error());
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(*link_path, error)) {
      continue;
    }
    const auto source = routines::safe_join(home, *resolved);
    if (!source) {
      return fail(source.error());
    }
    const auto bytes = read_whole_file(*source);
    if (!bytes) {
      return fail(bytes.error());
    }
    if (auto written = write_file_atomic(home, link.name, *bytes); !written) {
      return fail(written.error());
    }
  }
  return {};
}

// Files the manifest marks executable get the execute bits (a no-op where the file
// system has none).
std::expected<void, std::string> mark_executables(const std::filesystem::path& home,
                                                  const std::vector<std::string>& executables) {
  for (const auto& name : executables) {
    const auto path = routines::safe_join(home, name);
    if (!path) {
      return fail(path.error());
    }
    std::error_code error;
    std::filesystem::permissions(
        *path,
        std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add, error);
    if (error) {
      return fail(routines::io_error_text(error));
    }
  }
  return {};
}

}  // namespace

std::expected<std::string, std::string> resolve_java_licence_link(const platform::GamePlatform& game_platform,
                                                                  std::string_view name, std::string_view target) {
  const std::string_view licence_prefix = game_platform.java_licence_folder;
  if (licence_prefix.empty() || !licence_prefix.ends_with('/') || !name.starts_with(licence_prefix)) {
    return fail("Unexpected Java link outside the licences directory");
  }
  const auto rest = name.substr(licence_prefix.size());
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) {
    return fail("Invalid Java licence path");
  }
  if (!target.starts_with("../")) {
    return fail("Invalid Java licence link");
  }
  const auto target_rest = target.substr(3);
  const auto target_slash = target_rest.find('/');
  if (target_slash == std::string_view::npos) {
    return fail("Invalid Java licence target");
  }
  const auto module = rest.substr(0, slash);
  const auto file = rest.substr(slash + 1);
  const auto target_module = target_rest.substr(0, target_slash);
  const auto target_file = target_rest.substr(target_slash + 1);
  const bool known_file = std::find(licence_files.begin(), licence_files.end(), file) != licence_files.end();
  if (!is_module_name(module) || !is_module_name(target_module) || file != target_file || !known_file) {
    return fail("Unrecognized Java licence link");
  }
  return std::string(licence_prefix) + std::string(target_rest);
}

std::expected<std::filesystem::path, std::string> install_java_runtime(const routines::HttpClient& client,
                                                                       const std::filesystem::path& root,
                                                                       const InstallSources& sources,
                                                                       const DownloadLimits& limits) {
  const auto index = routines::fetch_json(client, sources.java_index_url());
  if (!index) {
    return fail(index.error());
  }
  const auto* build = first_java25_build(*index, sources.game_platform.java_runtime_key);
  if (build == nullptr) {
    return fail("Java 25 is unavailable");
  }
  const auto& manifest_entry = member_at(*build, "/manifest");
  const auto sha1_text = routines::required_str(manifest_entry, "sha1");
  if (!sha1_text) {
    return fail(sha1_text.error());
  }
  const std::string sha1(*sha1_text);
  if (!is_sha1_text(sha1)) {
    return fail("Invalid Java manifest hash");
  }
  const std::string manifest_rel = "java/manifests/" + sha1 + ".json";
  if (auto fetched = download_from_descriptor(client, root, manifest_rel, manifest_entry); !fetched) {
    return fail(fetched.error());
  }
  const auto manifest = read_json_file(root, manifest_rel);
  if (!manifest) {
    return fail(manifest.error());
  }
  const auto* files = find_member_at(*manifest, "/files");
  if (files == nullptr || !files->is_object()) {
    return fail("Java files are missing");
  }
  if (files->empty() || files->size() > max_java_manifest_entries) {
    return fail("Invalid Java manifest");
  }
  auto home = routines::safe_join(root, "java/" + sha1);
  if (!home) {
    return fail(home.error());
  }

  std::vector<DownloadItem> items;
  std::vector<JavaLink> links;
  std::vector<std::string> executables;
  for (auto it = files->begin(); it != files->end(); ++it) {
    const std::string& name = it.key();
    const nlohmann::json& value = it.value();
    const auto type = routines::required_str(value, "type");
    if (!type) {
      return fail(type.error());
    }
    if (*type == "directory") {
      const auto folder = routines::safe_join(*home, name);
      if (!folder) {
        return fail(folder.error());
      }
      std::error_code error;
      std::filesystem::create_directories(*folder, error);
      if (error) {
        return fail(routines::io_error_text(error));
      }
    } else if (*type == "file") {
      auto item = parse_download_descriptor(name, member_at(value, "/downloads/raw"));
      if (!item) {
        return fail(item.error());
      }
      items.push_back(std::move(*item));
      if (const auto* executable = find_member_at(value, "/executable");
          executable != nullptr && executable->is_boolean() && executable->get<bool>()) {
        executables.push_back(name);
      }
    } else if (*type == "link") {
      const auto target = routines::required_str(value, "target");
      if (!target) {
        return fail(target.error());
      }
      links.push_back(JavaLink{name, std::string(*target)});
    } else {
      return fail("Unrecognized entry in Java distribution");
    }
  }

  std::uint64_t total = 0;
  for (const auto& item : items) {
    const std::uint64_t size = item.size.value_or(0);
    if (size > std::numeric_limits<std::uint64_t>::max() - total) {
      return fail("Invalid Java distribution size");
    }
    total += size;
  }
  if (total > max_java_distribution_bytes) {
    return fail("Java distribution exceeds the size limit");
  }

  if (auto downloaded = download_all(client, *home, "Java 25", items, limits); !downloaded) {
    return fail(downloaded.error());
  }
  if (auto marked = mark_executables(*home, executables); !marked) {
    return fail(marked.error());
  }
  if (auto copied = materialise_links(sources.game_platform, *home, *files, links); !copied) {
    return fail(copied.error());
  }
  const auto java_exe = routines::safe_join(*home, sources.game_platform.java_exe);
  if (!java_exe) {
    return fail(java_exe.error());
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(*java_exe, error)) {
    return fail("The Java 25 executable is missing");
  }
  return std::move(*home);
}

}  // namespace vesk::install
