#pragma once
// The maker's mod pack as installed with the official launcher: the game folder
// "poltaru-26.3" below the launcher's ".minecraft", accepted when its world-map jar has
// the pinned digest, the Fabric 26.3 loader profile is there and the launcher's Java 25
// runtime is found; and the launch plan of that profile. Reads the file system only;
// blocking; thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/install_sources.hpp"
#include "install/launch_plan.hpp"
#include "platform/environment.hpp"
#include "platform/game_platform.hpp"
#include "vesk/deployment.hpp"

namespace vesk::runtime {

inline constexpr std::string_view installed_profile_folder = "poltaru-26.3";
inline constexpr std::string_view world_map_jar_rel = "mods/poltaru-world-map-0.1.5.jar";

inline constexpr std::string_view unsupported_profile_text = "Kontrola je zatím určena pro macOS ARM64";
inline constexpr std::string_view run_profile_once_text =
    "Run the POLTARU Fabric 26.3 profile once in Minecraft Launcher.";
inline constexpr std::string_view profile_java_missing_text = "Minecraft Java 25 x64 was not found.";

// "Install the POLTARU 26.3 mod pack in " + the profile folder as the platform names it
// (launcher_folder_text: "~/.minecraft/poltaru-26.3" on Linux) + ".".
[[nodiscard]] std::string install_mod_pack_text(
    const platform::GamePlatform& game_platform = platform::game_platform());

struct InstalledProfile {
  std::filesystem::path minecraft_dir;  // the official launcher's game folder (minecraft_dir)
  std::filesystem::path profile_dir;    // minecraft_dir/poltaru-26.3: the game folder
};

// The build settings by default; tests pass a temporary tree's environment and pins.
struct InstalledProfileSettings {
  platform::EnvLookup env = platform::process_env;
  std::string world_map_jar_sha256 = std::string(deployment::world_map_jar_sha256);
  install::GamePins pins = install::default_install_sources().pins;
  platform::GamePlatform game_platform = platform::game_platform();
};

// Failures: minecraft_dir's and safe_join's texts, install_mod_pack_text, run_profile_once_text.
[[nodiscard]] std::expected<InstalledProfile, std::string> find_installed_profile(
    const InstalledProfileSettings& settings = {});

// The Fabric 26.3 plan of the profile with the launcher's Java 25 and the stored RAM
// setting. Failures: profile_java_missing_text or the plan's own texts.
[[nodiscard]] std::expected<install::LaunchPlan, std::string> plan_installed_profile(
    const std::filesystem::path& root, InstalledProfile profile, const InstalledProfileSettings& settings = {});

// The road of a launch this platform has none for: always unsupported_profile_text.
[[nodiscard]] std::expected<void, std::string> test_profile_unsupported();

}  // namespace vesk::runtime
