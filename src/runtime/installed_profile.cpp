#include "runtime/installed_profile.hpp"

#include <system_error>

#include "common/str_cat.hpp"
#include "install/file_digest.hpp"
#include "routines/safe_join.hpp"
#include "runtime/launcher_java.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {

std::string install_mod_pack_text(const platform::GamePlatform& game_platform) {
  return str_cat("Install the POLTARU 26.3 mod pack in ",
                 platform::launcher_folder_text(game_platform, installed_profile_folder), ".");
}

std::expected<InstalledProfile, std::string> find_installed_profile(const InstalledProfileSettings& settings) {
  auto dir = minecraft_dir(settings.env, settings.game_platform);
  if (!dir) {
    return std::unexpected(std::move(dir.error()));
  }
  auto profile_dir = routines::safe_join(*dir, installed_profile_folder);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  const auto jar = routines::safe_join(*profile_dir, world_map_jar_rel);
  if (!jar) {
    return std::unexpected(jar.error());
  }
  if (!install::file_matches_digest(*jar, settings.world_map_jar_sha256, std::nullopt)) {
    return std::unexpected(install_mod_pack_text(settings.game_platform));
  }
  const auto profile_file = routines::safe_join(
      *dir, str_cat("versions/", install::loader_profile_id, "/", install::loader_profile_id, ".json"));
  if (!profile_file) {
    return std::unexpected(profile_file.error());
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(*profile_file, error)) {
    return std::unexpected(std::string(run_profile_once_text));
  }
  if (!find_launcher_java(*dir, settings.env, settings.game_platform)) {
    return std::unexpected(std::string(run_profile_once_text));
  }
  return InstalledProfile{std::move(*dir), std::move(*profile_dir)};
}

std::expected<install::LaunchPlan, std::string> plan_installed_profile(const std::filesystem::path& root,
                                                                       InstalledProfile profile,
                                                                       const InstalledProfileSettings& settings) {
  auto java_home = find_launcher_java(profile.minecraft_dir, settings.env, settings.game_platform);
  if (!java_home) {
    return std::unexpected(std::string(profile_java_missing_text));
  }
  return install::build_launch_plan(install::LaunchPlanRequest{
      .ram_mb = load_ram_setting(root),
      .game_dir = std::move(profile.profile_dir),
      .shared_dir = std::move(profile.minecraft_dir),
      .java_home = std::move(*java_home),
      .mode = install::LaunchMode::Fabric,
      .pins = settings.pins,
      .game_platform = settings.game_platform,
  });
}

std::expected<void, std::string> test_profile_unsupported() {
  return std::unexpected(std::string(unsupported_profile_text));
}

}  // namespace vesk::runtime
