#pragma once
// file_matches_digest over many files at once: the checks are spread over up to twelve
// short-lived threads (never more threads than checks, none for a single check) and
// every answer comes back in the order of the checks. Thread-safe; the call returns
// after every thread it started has ended.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "install/file_digest.hpp"

namespace vesk::install {

inline constexpr std::size_t max_digest_threads = 12;

struct DigestCheck {
  std::filesystem::path path;
  std::string digest;
  std::optional<std::uint64_t> size;
};

// One answer per check, in order: true when the file matches (file_matches_digest).
[[nodiscard]] std::vector<bool> files_match_digests(std::span<const DigestCheck> checks,
                                                    std::uint64_t limit = max_file_bytes,
                                                    std::size_t max_threads = max_digest_threads);

}  // namespace vesk::install
