#pragma once
// The Java shown in the runtime status: the first usable Java executable of the game
// platform among the launcher's Java 25, the managed Java below the runtime root, JAVA_HOME
// and the PATH entries.
// Every failing probe is a none, never an error. Reads only; blocking; thread-safe.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/environment.hpp"
#include "platform/game_platform.hpp"

namespace vesk::runtime {

inline constexpr std::string_view launcher_java_source = "Minecraft Launcher";
inline constexpr std::string_view managed_java_source = "managed";
inline constexpr std::string_view java_home_source = "JAVA_HOME";
inline constexpr std::string_view path_java_source = "PATH";

struct JavaInfo {
  std::string path;                    // canonical, links resolved; invalid UTF-8 replaced by U+FFFD
  std::optional<std::string> version;  // JAVA_VERSION of the home's "release", quotes stripped
  std::string source;                  // one of the *_java_source texts

  bool operator==(const JavaInfo&) const = default;
};

// {"path", "version" (null when absent), "source"} in that order.
[[nodiscard]] nlohmann::ordered_json java_info_json(const JavaInfo& info);

// A runnable Java file (is_runnable_java_file; links followed) described by its canonical path and the version of the
// home two levels up (absent when that cannot be read); none when it is no such file.
[[nodiscard]] std::optional<JavaInfo> inspect_java(const std::filesystem::path& candidate, std::string_view source,
                                                   const platform::GamePlatform& game_platform);

// The status search in order; no version or architecture is checked past the launcher step.
[[nodiscard]] std::optional<JavaInfo> select_status_java(
    const std::filesystem::path& root, const platform::EnvLookup& env = platform::process_env,
    const platform::GamePlatform& game_platform = platform::game_platform());

}  // namespace vesk::runtime
