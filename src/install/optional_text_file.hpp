#pragma once
// Reads a settings file of the game that may not exist yet. Thread-safe.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace vesk::install {

// The whole file as UTF-8 text; none when it does not exist. Failures: the I/O text,
// "stream did not contain valid UTF-8".
[[nodiscard]] std::expected<std::optional<std::string>, std::string> read_optional_text_file(
    const std::filesystem::path& path);

}  // namespace vesk::install
