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

// Parses the file with the strict reader; more than 32 MiB is refused.
[[nodiscard]] std::expected<nlohmann::json, std::string> read_json_file(const std::filesystem::path& root,
                                                                        std::string_view rel);

// The whole file (opened close-on-exec); failure gives the I/O error's display text.
[[nodiscard]] std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path);

// The parent folder of a target, created with its ancestors ("Chybí adresář" when none).
[[nodiscard]] std::expected<std::filesystem::path, std::string> create_parent_folder(
    const std::filesystem::path& target);

}  // namespace vesk::install
