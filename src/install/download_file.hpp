#pragma once
// The verified download of one file below a root: the body streams into a temporary
// file in the target's folder through size and digest validators and is renamed onto
// the target only when every validator passed. A failed download leaves the target as
// it was and removes its temporary file. Thread-safe: up to twelve workers call it at
// once, each for a different target.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "install/body_budget.hpp"
#include "install/file_digest.hpp"
#include "install/temp_file.hpp"
#include "routines/http_client.hpp"

namespace vesk::install {

struct DownloadLimits {
  std::uint64_t max_file_bytes = install::max_file_bytes;  // the 1 GiB cap; tests pass less
  NanoClock clock = system_nanos_since_epoch;
  // What the bodies of one batch may hold in memory together (BodyBudget).
  std::uint64_t body_memory_bytes = body_memory_budget;
  // Called on the writing thread before each body goes to the disk (tests and the benchmark
  // make a slow disk with it).
  std::function<void()> before_write{};
};

// The folders a batch of downloads has made sure of, so each one is created once per
// batch instead of once per file. Thread-safe.
class FolderCache {
 public:
  // The target's parent folder ("Chybí adresář" when none), created with its ancestors
  // unless this cache already made it.
  [[nodiscard]] std::expected<std::filesystem::path, std::string> parent_of(const std::filesystem::path& target);
  // Makes the next parent_of of this folder create it again (after a failed write).
  void forget(const std::filesystem::path& folder);

 private:
  std::mutex mutex_;
  std::unordered_set<std::string> made_;
};

// Bodies up to this size are fetched into memory, when the batch's body budget has room for
// them, and written off the transfer's thread.
inline constexpr std::uint64_t max_staged_body_bytes = std::uint64_t{8} * 1024 * 1024;

// The body of one file fetched into a buffer taken for its size, through the size and digest
// validators, the install progress counting its bytes and naming the file. Nothing is written.
[[nodiscard]] std::expected<void, std::string> fetch_verified_body(const routines::HttpClient& client,
                                                                   std::string_view rel, std::string_view url,
                                                                   std::string_view digest,
                                                                   std::optional<std::uint64_t> size, BodyBuffer& body,
                                                                   const DownloadLimits& limits = {});

// Writes a verified body onto the target: temporary file, flushed, then renamed.
[[nodiscard]] std::expected<void, std::string> commit_verified_body(const std::filesystem::path& target,
                                                                    std::span<const std::uint8_t> body,
                                                                    FolderCache& folders,
                                                                    const NanoClock& clock = system_nanos_since_epoch);

// The transfer of download_file for a target already joined below its root and known
// not to hold the file: streams through a temporary file and renames it onto the target.
[[nodiscard]] std::expected<void, std::string> download_to_target(
    const routines::HttpClient& client, const std::filesystem::path& target, std::string_view rel, std::string_view url,
    std::string_view digest, std::optional<std::uint64_t> size, const DownloadLimits& limits,
    FolderCache* folders = nullptr);

[[nodiscard]] std::expected<std::filesystem::path, std::string> download_file(
    const routines::HttpClient& client, const std::filesystem::path& root, std::string_view rel, std::string_view url,
    std::string_view digest, std::optional<std::uint64_t> size, const DownloadLimits& limits = {});

// download_file with the entry's "url", "sha1" and "size" ("Chybí velikost" without a size).
[[nodiscard]] std::expected<std::filesystem::path, std::string> download_from_descriptor(
    const routines::HttpClient& client, const std::filesystem::path& root, std::string_view rel,
    const nlohmann::json& entry);

// GET of an allow-listed URL; error statuses refused; the body goes to the sink.
[[nodiscard]] std::expected<void, std::string> get_allowed_streaming(const routines::HttpClient& client,
                                                                     std::string_view url,
                                                                     const routines::ChunkSink& sink);

}  // namespace vesk::install
