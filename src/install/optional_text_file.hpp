#pragma once
// Reads a settings file of the game that may not exist yet. Thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::install {

// The whole regular file (a link in its place is refused) as UTF-8 text; none when it does
// not exist. Failures: the I/O text, "Not a regular file", `too_large_text` past `cap_bytes`,
// "stream did not contain valid UTF-8".
[[nodiscard]] std::expected<std::optional<std::string>, std::string> read_optional_text_file(
    const std::filesystem::path& path, std::uint64_t cap_bytes, std::string_view too_large_text);

}  // namespace vesk::install
