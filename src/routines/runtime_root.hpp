#pragma once
// The one folder below which the launcher keeps its runtime, downloads, pack, settings and logs.
// Pure function; thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::routines {

inline constexpr std::string_view runtime_folder_name = "poltaru-runtime";

// `app_data_dir` is the application's data folder as the shell resolved it (its error is the
// path resolver's text, "unknown path"). Result: that folder / "poltaru-runtime", or the
// resolver's text unchanged. Nothing is created on disk.
[[nodiscard]] std::expected<std::filesystem::path, std::string> runtime_root(
    const std::expected<std::filesystem::path, std::string>& app_data_dir);

}  // namespace vesk::routines
