#pragma once
// The Java 25 runtime that the official Minecraft Launcher installs for itself, found in
// the launcher's folders of the game platform (its game folder and the platform's further
// installation folders) and JAVA_HOME. Environment variables come through an injectable
// lookup so tests can give a temporary tree. Reads only; blocking; thread-safe; no state.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.hpp"
#include "platform/game_platform.hpp"

namespace vesk::runtime {

// Below a launcher installation folder: the runtime folder of the platform's index key,
// "runtime/java-runtime-epsilon/{key}/java-runtime-epsilon".
[[nodiscard]] std::string launcher_runtime_rel(const platform::GamePlatform& game_platform = platform::game_platform());

// The launcher's game folder: the platform's variable (an absolute path) joined with
// ".minecraft". Failures: the platform's unset and invalid texts, or safe_join's text (a
// link at the folder or at ".minecraft").
[[nodiscard]] std::expected<std::filesystem::path, std::string> minecraft_dir(
    const platform::EnvLookup& env = platform::process_env,
    const platform::GamePlatform& game_platform = platform::game_platform());

// The Java 25 home of the launcher belonging to `minecraft_dir`, or none.
[[nodiscard]] std::optional<std::filesystem::path> find_launcher_java(
    const std::filesystem::path& minecraft_dir, const platform::EnvLookup& env = platform::process_env,
    const platform::GamePlatform& game_platform = platform::game_platform());

// The Java executable of that home, or none; every failure on the way is dropped.
[[nodiscard]] std::optional<std::filesystem::path> find_launcher_java_exe(
    const platform::EnvLookup& env = platform::process_env,
    const platform::GamePlatform& game_platform = platform::game_platform());

// The first candidate that is a 64-bit Java 25 home whose Java executable is a regular file
// reached without a link (safe_join).
[[nodiscard]] std::optional<std::filesystem::path> find_java25_home(
    std::span<const std::filesystem::path> candidates,
    const platform::GamePlatform& game_platform = platform::game_platform());

// Each installation folder's runtime folder, in order; a folder whose join fails is left out.
[[nodiscard]] std::vector<std::filesystem::path> launcher_runtime_dirs(
    std::span<const std::filesystem::path> installations,
    const platform::GamePlatform& game_platform = platform::game_platform());

}  // namespace vesk::runtime
