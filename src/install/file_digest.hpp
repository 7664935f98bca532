#pragma once
// Bounded hashing of files and the check whether a file already holds a digest.
// Pure functions over the file system, thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "install/file_handle.hpp"

namespace vesk::install {

// Largest file downloaded or hashed.
inline constexpr std::uint64_t max_file_bytes = 1073741824;
// Read and write piece.
inline constexpr std::size_t io_piece_bytes = 65536;
inline constexpr std::string_view file_over_limit_text = "Soubor překročil limit";

// Exactly 40 or 64 characters 0-9, a-f, A-F.
[[nodiscard]] bool is_file_digest_text(std::string_view digest);
// Exactly 40 characters 0-9, a-f, A-F (a SHA-1 digest).
[[nodiscard]] bool is_sha1_text(std::string_view digest);
// Same length and equal without regard to ASCII letter case.
[[nodiscard]] bool digest_equals(std::string_view computed, std::string_view expected);

struct FileHash {
  std::string hex;  // lower case
  std::uint64_t bytes = 0;
};

// Hashes an open file (taken over and closed) with SHA-1 (40 digits) or SHA-256
// (64 digits) as the expected digest's length says. Files above `limit` are refused
// with "Soubor překročil limit"; a bad digest text with "Neplatný kontrolní součet".
[[nodiscard]] std::expected<FileHash, std::string> hash_file_hex(FileHandle file, std::string_view digest,
                                                                 std::uint64_t limit = max_file_bytes);

// True when the path itself (no link followed) is a regular file with that digest and,
// when given, that size. Never fails: every problem means false.
[[nodiscard]] bool file_matches_digest(const std::filesystem::path& path, std::string_view digest,
                                       std::optional<std::uint64_t> size, std::uint64_t limit = max_file_bytes);

}  // namespace vesk::install
