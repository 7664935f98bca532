#pragma once
// Where per-user application data lives (the roaming application-data folder on Windows).
// Pure functions of the given environment; thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/environment.hpp"

namespace vesk::platform {

// The path resolver's text when the folder cannot be named.
inline constexpr std::string_view unknown_path_text = "unknown path";

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share when HOME is absolute;
// otherwise unknown_path_text. Nothing is created.
[[nodiscard]] std::expected<std::filesystem::path, std::string> roaming_data_dir(const EnvLookup& env = process_env);

// The application's own data folder: roaming_data_dir() / identifier.
[[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir(std::string_view identifier,
                                                                             const EnvLookup& env = process_env);

}  // namespace vesk::platform
