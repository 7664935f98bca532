#pragma once
// The verified download of one file below a root: the body streams into a temporary
// file in the target's folder through size and digest validators and is renamed onto
// the target only when every validator passed. A failed download leaves the target as
// it was and removes its temporary file. Thread-safe: up to twelve workers call it at
// once, each for a different target.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install/file_digest.hpp"
#include "install/temp_file.hpp"
#include "routines/http_client.hpp"

namespace vesk::install {

struct DownloadLimits {
  std::uint64_t max_file_bytes = install::max_file_bytes;  // the 1 GiB cap; tests pass less
  NanoClock clock = system_nanos_since_epoch;
};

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
