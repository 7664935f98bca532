#pragma once
// file_matches_digest over many files at once: the checks are spread over up to twelve
// short-lived threads (never more threads than checks, none for a single check) and
// every answer comes back in the order of the checks. Thread-safe; each call returns
// after every thread it started has ended.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "install/file_digest.hpp"

namespace vesk::install {

inline constexpr std::size_t max_digest_threads = 12;

// Runs work(i) for every i below count on up to max_threads threads, the caller's among
// them. `work` must not throw.
void for_each_index_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work,
                                std::size_t max_threads = max_digest_threads);

struct DigestCheck {
  std::filesystem::path path;
  std::string digest;
  std::optional<std::uint64_t> size;
};

// One answer per check, in order: true when the file matches (file_matches_digest).
[[nodiscard]] std::vector<bool> files_match_digests(std::span<const DigestCheck> checks,
                                                    std::uint64_t limit = max_file_bytes,
                                                    std::size_t max_threads = max_digest_threads);

// A check of a file named relative to a root, joined with safe_join.
struct RelativeDigestCheck {
  std::string rel;
  std::string digest;
  std::optional<std::uint64_t> size;
};

// Answers prepared all at once for a walk that asks them one by one in its own order:
// the launch plan joins and hashes every file it will check on up to twelve threads
// first, then walks its checks as before and so still reports the first failure in its
// own order. A join or an answer asked for but not prepared is computed then. Prepared
// once, then read-only (safe to read from several threads).
class DigestAnswers {
 public:
  void prepare(const std::filesystem::path& root, std::span<const RelativeDigestCheck> checks,
               std::uint64_t limit = max_file_bytes);
  // safe_join, from the prepared join when there is one.
  [[nodiscard]] std::expected<std::filesystem::path, std::string> join(const std::filesystem::path& root,
                                                                       std::string_view rel) const;
  // file_matches_digest, from the prepared answer when there is one.
  [[nodiscard]] bool matches(const std::filesystem::path& path, std::string_view digest,
                             std::optional<std::uint64_t> size) const;

 private:
  static std::string key(const std::filesystem::path& path, std::string_view digest, std::optional<std::uint64_t> size);
  std::filesystem::path root_;
  std::unordered_map<std::string, std::expected<std::filesystem::path, std::string>> joins_;
  std::unordered_map<std::string, bool> answers_;
  std::uint64_t limit_ = max_file_bytes;
};

}  // namespace vesk::install
