#pragma once
// The launcher panel's view of the runtime root (RuntimeStatus) and the blocking bodies of
// runtime_status, runtime_prepare, runtime_save_ram and runtime_install. Every probe of the
// status that fails shows up as a value (false, null, the default RAM), never as an error.
// Blocking file-system work on the caller's thread (the blocking pool); no shared state
// besides the install progress that runtime_install resets; thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install/install_progress.hpp"
#include "install/pack_policy.hpp"
#include "platform/disk_space.hpp"
#include "platform/environment.hpp"
#include "platform/game_platform.hpp"
#include "runtime/installed_profile.hpp"
#include "runtime/java_detection.hpp"

namespace vesk::runtime {

inline constexpr std::string_view ram_range_text = "RAM: 1024\u201332768 MiB, po 512 MiB.";
inline constexpr std::string_view install_running_text = "Instalace již probíhá";
inline constexpr std::string_view install_interrupted_phase = "Instalace přerušena";
inline constexpr std::string_view test_installer_only_text = "Testovací instalátor je určen pro macOS ARM64";

struct RuntimeStatus {
  std::string os;    // the game platform's status_os, e.g. "linux"
  std::string arch;  // the game platform's status_arch, e.g. "x86_64"
  std::string root;  // invalid UTF-8 replaced by U+FFFD
  bool prepared = false;
  std::optional<JavaInfo> java;
  bool managed_java = false;
  std::optional<std::uint64_t> free_bytes;
  std::uint32_t ram_mb = 4096;
  std::optional<std::string> installed_version;
  bool cindral_profile_ready = false;
  bool managed_cindral_ready = false;

  bool operator==(const RuntimeStatus&) const = default;
};

// The eleven camelCase keys in field order, nulls written.
[[nodiscard]] nlohmann::ordered_json runtime_status_json(const RuntimeStatus& status);

// Where the status looks besides the root. Defaults are this machine and the build settings;
// tests pass a temporary tree's environment, pins and disk query.
struct RuntimeStatusSources {
  platform::EnvLookup env = platform::process_env;                   // Java search
  platform::GamePlatform game_platform = platform::game_platform();  // Java search, os and arch
  InstalledProfileSettings profile{};                                // the official launcher's profile
  install::PackPolicy policy{};                                      // the installed pack's receipt
  platform::DiskSpaceQuery disk_space = platform::available_disk_bytes;
};

// Free bytes for the nearest existing folder on the way up from `root`; none when there is
// none or the query fails.
[[nodiscard]] std::optional<std::uint64_t> free_bytes_near(const std::filesystem::path& root,
                                                           const platform::DiskSpaceQuery& disk_space);

// True when "game", "java" and "downloads" below the root are folders (links followed).
[[nodiscard]] bool is_runtime_prepared(const std::filesystem::path& root);

[[nodiscard]] RuntimeStatus collect_runtime_status(const std::filesystem::path& root,
                                                   const RuntimeStatusSources& sources = {});

// Creates "game", "java" and "downloads" (with the root and any missing parents) in that
// order; the first failure is its I/O text and what was created stays.
[[nodiscard]] std::expected<void, std::string> prepare_runtime_dirs(const std::filesystem::path& root);

// runtime_prepare: the folders, then the status.
[[nodiscard]] std::expected<RuntimeStatus, std::string> prepare_runtime(const std::filesystem::path& root,
                                                                        const RuntimeStatusSources& sources = {});

// runtime_save_ram's check before anything else: 1024 to 32768 in steps of 512, else
// ram_range_text.
[[nodiscard]] std::expected<void, std::string> check_ram_setting(std::uint32_t ram_mb);

// runtime_save_ram's body for a checked value: "settings.json", then the status.
[[nodiscard]] std::expected<RuntimeStatus, std::string> save_ram_setting(const std::filesystem::path& root,
                                                                         std::uint32_t ram_mb,
                                                                         const RuntimeStatusSources& sources = {});

// runtime_install on this platform: install_running_text while the busy flag is taken;
// otherwise, holding the flag briefly, the progress is reset to install_interrupted_phase
// and the answer is test_installer_only_text. Nothing is downloaded or written.
[[nodiscard]] std::expected<RuntimeStatus, std::string> run_runtime_install(
    const std::filesystem::path& root, install::InstallProgressState& progress = install::install_progress_state());

}  // namespace vesk::runtime
