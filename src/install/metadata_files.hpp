#pragma once
// Whole-file metadata I/O below a root: atomic writes through ".poltaru-meta-…" and
// bounded JSON reads. Every relative path goes through safe_join. Thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install/temp_file.hpp"

namespace vesk::install {

// Largest JSON file read.
inline constexpr std::uint64_t max_json_file_bytes = 33554432;

// Creates the parent folder; writes, flushes and renames a temporary file onto the target.
[[nodiscard]] std::expected<void, std::string> write_file_atomic(const std::filesystem::path& root,
                                                                 std::string_view rel,
                                                                 std::span<const std::uint8_t> bytes,
                                                                 const NanoClock& clock = system_nanos_since_epoch);
[[nodiscard]] std::expected<void, std::string> write_file_atomic(const std::filesystem::path& root,
                                                                 std::string_view rel, std::string_view text,
                                                                 const NanoClock& clock = system_nanos_since_epoch);

// Parses the regular file with the strict reader. A folder, pipe or device in its place is
// refused at once ("{rel}: Not a regular file"), a link too (by safe_join, or at the open with
// the system's text), and more than 32 MiB ("Příliš velká metadata: {rel}").
[[nodiscard]] std::expected<nlohmann::json, std::string> read_json_file(const std::filesystem::path& root,
                                                                        std::string_view rel);

// Largest file read whole by default.
inline constexpr std::uint64_t max_whole_file_bytes = max_json_file_bytes;

// The whole regular file (links followed) of at most `cap_bytes`; a pipe or device in its
// place is refused at once. Failure gives the display text of the I/O error or the refusal.
[[nodiscard]] std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path,
                                                                      std::uint64_t cap_bytes = max_whole_file_bytes);

// The parent folder of a target, created with its ancestors ("Chybí adresář" when none).
[[nodiscard]] std::expected<std::filesystem::path, std::string> create_parent_folder(
    const std::filesystem::path& target);

}  // namespace vesk::install
