#include "runtime/java_detection.hpp"

#include <system_error>

#include "common/utf8.hpp"
#include "platform/path_list.hpp"
#include "runtime/java_exe_file.hpp"
#include "runtime/java_release.hpp"
#include "runtime/launcher_java.hpp"

namespace vesk::runtime {
namespace {

// The folder two levels above a path, when the path has one ("/a/b" has "/", "/b" has none).
std::optional<std::filesystem::path> grandparent(const std::filesystem::path& path) {
  const auto parent = path.parent_path();
  if (parent.empty() || !parent.has_relative_path()) {
    return std::nullopt;
  }
  return parent.parent_path();
}

}  // namespace

nlohmann::ordered_json java_info_json(const JavaInfo& info) {
  nlohmann::ordered_json out;
  out["path"] = info.path;
  out["version"] = info.version ? nlohmann::ordered_json(*info.version) : nlohmann::ordered_json(nullptr);
  out["source"] = info.source;
  return out;
}

std::optional<JavaInfo> inspect_java(const std::filesystem::path& candidate, std::string_view source,
                                     const platform::GamePlatform& game_platform) {
  if (!is_runnable_java_file(candidate, game_platform)) {
    return std::nullopt;
  }
  std::error_code error;
  const auto canonical = std::filesystem::canonical(candidate, error);
  if (error) {
    return std::nullopt;
  }
  std::optional<std::string> version;
  if (const auto home = grandparent(canonical)) {
    if (const auto release = read_release_file(*home / "release")) {
      version = release_version_value(*release);
    }
  }
  return JavaInfo{decode_utf8_lossy(canonical.string()), std::move(version), std::string(source)};
}

std::optional<JavaInfo> select_status_java(const std::filesystem::path& root, const platform::EnvLookup& env,
                                           const platform::GamePlatform& game_platform) {
  if (const auto exe = find_launcher_java_exe(env, game_platform)) {
    if (auto info = inspect_java(*exe, launcher_java_source, game_platform)) {
      return info;
    }
  }
  const std::filesystem::path java_exe(game_platform.java_exe);
  if (auto info = inspect_java(root / "java/temurin-21/Contents/Home" / java_exe, managed_java_source, game_platform)) {
    return info;
  }
  if (auto info = inspect_java(root / "java" / java_exe, managed_java_source, game_platform)) {
    return info;
  }
  if (const auto java_home = env("JAVA_HOME")) {
    if (auto info = inspect_java(std::filesystem::path(*java_home) / java_exe, java_home_source, game_platform)) {
      return info;
    }
  }
  if (const auto path = env("PATH")) {
    const std::filesystem::path exe_name(platform::java_exe_name(game_platform));
    for (const auto& entry : platform::split_path_list(game_platform.path_list, *path)) {
      const std::filesystem::path folder(entry);
      if (!folder.is_absolute()) {
        continue;
      }
      if (auto info = inspect_java(folder / exe_name, path_java_source, game_platform)) {
        return info;
      }
    }
  }
  return std::nullopt;
}

}  // namespace vesk::runtime
