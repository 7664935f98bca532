#pragma once
// The verified plan of one launch: proves that an installed game folder holds exactly
// the approved game (Java 25, pinned documents, every library, jar and asset by digest)
// and derives the classpath and the argument templates. Reads files only; runs on the
// caller's thread; thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "install/install_sources.hpp"
#include "platform/game_platform.hpp"

namespace vesk::install {

enum class LaunchMode { Fabric, Vanilla };

// Highest RAM setting a launch accepts.
inline constexpr std::uint32_t max_launch_ram_mb = 8192;

// The summary of a verified plan (what a launch check answers): the plan's first fields.
struct LaunchCheck {
  std::string minecraft_version;
  std::string fabric_version;  // empty for Vanilla
  std::string main_class;
  std::uint32_t ram_mb = 0;
  std::string java_version;
  std::uint64_t classpath_entries = 0;
  std::uint64_t native_jars = 0;
  std::uint64_t checked_assets = 0;
  std::uint64_t jvm_argument_count = 0;   // templates, not yet expanded
  std::uint64_t game_argument_count = 0;  // templates, not yet expanded
  bool authentication_required = true;

  bool operator==(const LaunchCheck&) const = default;
};

struct LaunchPlan : LaunchCheck {
  std::filesystem::path java_exe;
  std::filesystem::path game_dir;
  std::string classpath;                    // the platform's search-path form
  std::vector<std::string> jvm_arguments;   // templates, ${name} placeholders kept
  std::vector<std::string> game_arguments;  // templates, ${name} placeholders kept
  std::string asset_index;
  std::filesystem::path assets_dir;
};

struct LaunchPlanRequest {
  // The stored RAM setting (the runtime's load_ram_setting of the runtime root).
  std::uint32_t ram_mb = 0;
  std::filesystem::path game_dir;    // moved into the plan
  std::filesystem::path shared_dir;  // holds "versions", "libraries" and "assets"
  std::filesystem::path java_home;   // holds the platform's Java executable and "release"
  LaunchMode mode = LaunchMode::Fabric;
  GamePins pins;
  // The system the rules are answered for and whose Java executable and natives are taken.
  platform::GamePlatform game_platform = platform::game_platform();
};

[[nodiscard]] std::expected<LaunchPlan, std::string> build_launch_plan(LaunchPlanRequest request);

// The argument list under "arguments"/key ("jvm" or "game"), rules applied, nothing expanded.
[[nodiscard]] std::expected<std::vector<std::string>, std::string> parse_launch_arguments(
    const nlohmann::json& document, std::string_view key, const platform::GamePlatform& host);

// The "JAVA_VERSION" value of a runtime's release file text, quotes removed.
[[nodiscard]] std::expected<std::string, std::string> release_java_version(std::string_view release_text);
// Major version of a version text ("25.0.1" -> 25), none when it does not read.
[[nodiscard]] std::optional<std::uint64_t> java_major_version(std::string_view version);

}  // namespace vesk::install
