#include "runtime/launcher_java.hpp"

#include <system_error>

#include "routines/safe_join.hpp"
#include "runtime/java_exe_file.hpp"
#include "runtime/java_release.hpp"

namespace vesk::runtime {
namespace {

// The variable's value when it is set and an absolute path.
std::optional<std::filesystem::path> absolute_env(const platform::EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (!value) {
    return std::nullopt;
  }
  std::filesystem::path path(std::move(*value));
  if (!path.is_absolute()) {
    return std::nullopt;
  }
  return path;
}

void add_joined(std::vector<std::filesystem::path>& out, const std::optional<std::filesystem::path>& base,
                std::string_view rel) {
  if (!base) {
    return;
  }
  if (auto joined = routines::safe_join(*base, rel)) {
    out.push_back(std::move(*joined));
  }
}

}  // namespace

std::string launcher_runtime_rel(const platform::GamePlatform& game_platform) {
  return "runtime/java-runtime-epsilon/" + std::string(game_platform.java_runtime_key) + "/java-runtime-epsilon";
}

std::expected<std::filesystem::path, std::string> minecraft_dir(const platform::EnvLookup& env,
                                                                const platform::GamePlatform& game_platform) {
  const auto& folder = game_platform.launcher_game_dir;
  const auto value = env(folder.variable);
  if (!value) {
    return std::unexpected(std::string(game_platform.launcher_dir_unset_text));
  }
  const std::filesystem::path base(*value);
  if (!base.is_absolute()) {
    return std::unexpected(std::string(game_platform.launcher_dir_invalid_text));
  }
  return routines::safe_join(base, folder.relative);
}

std::optional<std::filesystem::path> find_launcher_java(const std::filesystem::path& minecraft_dir,
                                                        const platform::EnvLookup& env,
                                                        const platform::GamePlatform& game_platform) {
  std::vector<std::filesystem::path> installations{minecraft_dir};
  for (const auto& installation : game_platform.launcher_installations) {
    add_joined(installations, absolute_env(env, installation.variable), installation.relative);
  }

  auto candidates = launcher_runtime_dirs(installations, game_platform);
  // A Java 25 named by JAVA_HOME counts as the launcher's when no launcher runtime qualifies.
  if (auto java_home = absolute_env(env, "JAVA_HOME")) {
    candidates.push_back(std::move(*java_home));
  }
  return find_java25_home(candidates, game_platform);
}

std::optional<std::filesystem::path> find_launcher_java_exe(const platform::EnvLookup& env,
                                                            const platform::GamePlatform& game_platform) {
  const auto dir = minecraft_dir(env, game_platform);
  if (!dir) {
    return std::nullopt;
  }
  const auto home = find_launcher_java(*dir, env, game_platform);
  if (!home) {
    return std::nullopt;
  }
  auto exe = routines::safe_join(*home, game_platform.java_exe);
  if (!exe) {
    return std::nullopt;
  }
  return std::move(*exe);
}

std::optional<std::filesystem::path> find_java25_home(std::span<const std::filesystem::path> candidates,
                                                      const platform::GamePlatform& game_platform) {
  for (const auto& candidate : candidates) {
    const auto release = read_release_file(candidate / "release");
    if (!release || !is_java25_x64_release(*release)) {
      continue;
    }
    const auto exe = routines::safe_join(candidate, game_platform.java_exe);
    if (exe && is_runnable_java_file(*exe, game_platform)) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::vector<std::filesystem::path> launcher_runtime_dirs(std::span<const std::filesystem::path> installations,
                                                         const platform::GamePlatform& game_platform) {
  const std::string rel = launcher_runtime_rel(game_platform);
  std::vector<std::filesystem::path> dirs;
  for (const auto& installation : installations) {
    add_joined(dirs, installation, rel);
  }
  return dirs;
}

}  // namespace vesk::runtime
