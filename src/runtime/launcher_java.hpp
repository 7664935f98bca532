#pragma once
// The Java 25 runtime that the official Minecraft Launcher installs for itself, found in
// the launcher's folders (its data folder, the store installation, Program Files) and
// JAVA_HOME. Environment variables come through an injectable lookup so tests can give
// a temporary tree. Reads only; blocking; thread-safe; no state.

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.hpp"

namespace vesk::runtime {

inline constexpr std::string_view appdata_unavailable_text = "Windows AppData is unavailable.";
inline constexpr std::string_view invalid_appdata_text = "Invalid AppData folder.";

// Below a launcher installation folder.
inline constexpr std::string_view launcher_runtime_rel =
    "runtime/java-runtime-epsilon/windows-x64/java-runtime-epsilon";
// Below LOCALAPPDATA: the launcher as installed from the Microsoft Store.
inline constexpr std::string_view store_launcher_rel =
    "Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Local";
// Below ProgramFiles(x86) and ProgramFiles.
inline constexpr std::string_view program_files_launcher_rel = "Minecraft Launcher";
inline constexpr std::string_view java_exe_rel = "bin/java.exe";

// "%APPDATA%/.minecraft". Failures: appdata_unavailable_text, invalid_appdata_text, or
// safe_join's text (a link at the folder or at ".minecraft").
[[nodiscard]] std::expected<std::filesystem::path, std::string> minecraft_dir(
    const platform::EnvLookup& env = platform::process_env);

// The Java 25 home of the launcher belonging to `minecraft_dir`, or none.
[[nodiscard]] std::optional<std::filesystem::path> find_launcher_java(
    const std::filesystem::path& minecraft_dir, const platform::EnvLookup& env = platform::process_env);

// "bin/java.exe" of that home, or none; every failure on the way is dropped.
[[nodiscard]] std::optional<std::filesystem::path> find_launcher_java_exe(
    const platform::EnvLookup& env = platform::process_env);

// The first candidate that is a 64-bit Java 25 home with a regular "bin/java.exe".
[[nodiscard]] std::optional<std::filesystem::path> find_java25_home(std::span<const std::filesystem::path> candidates);

// Each installation folder's runtime folder, in order; a folder whose join fails is left out.
[[nodiscard]] std::vector<std::filesystem::path> launcher_runtime_dirs(
    std::span<const std::filesystem::path> installations);

}  // namespace vesk::runtime
