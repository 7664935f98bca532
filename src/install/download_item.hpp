#pragma once
// One file to fetch and the readers of a publisher's download entry
// {"url", "sha1", "size"}. Pure functions, thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vesk::install {

struct DownloadItem {
  std::string path;    // relative to the root the list is fetched into, '/'-separated
  std::string url;     // absolute URL
  std::string digest;  // hex: 40 digits SHA-1, 64 digits SHA-256, letter case free
  std::optional<std::uint64_t> size;
};

// A non-negative JSON integer that fits 64 bits (no string, fraction or exponent).
[[nodiscard]] std::optional<std::uint64_t> as_unsigned(const nlohmann::json* value);
[[nodiscard]] std::optional<std::uint64_t> unsigned_member(const nlohmann::json& entry, std::string_view key);
// The string member, or none.
[[nodiscard]] const std::string* string_member(const nlohmann::json& entry, std::string_view key);
// The member at a path of object keys like "/a/b" (null when any step is missing).
[[nodiscard]] const nlohmann::json& member_at(const nlohmann::json& value, std::string_view pointer);
// The same, telling a missing member (nullptr) from a present null.
[[nodiscard]] const nlohmann::json* find_member_at(const nlohmann::json& value, std::string_view pointer);

// The members of a download entry, read in place (they live as long as the entry).
struct DownloadEntry {
  std::string_view url;
  std::string_view sha1;
  std::uint64_t size = 0;
};

// "sha1" and "size" of an entry: "Chybí metadata: sha1" without a string sha1, the
// caller's own text without an unsigned size (each reader names a missing size apart).
[[nodiscard]] std::expected<DownloadEntry, std::string> read_entry_digest(const nlohmann::json& entry,
                                                                          std::string_view missing_size_text);
// The same after "url" ("Chybí metadata: url").
[[nodiscard]] std::expected<DownloadEntry, std::string> read_download_entry(const nlohmann::json& entry,
                                                                            std::string_view missing_size_text);

// Missing url/sha1: "Chybí metadata: {key}"; missing size: "Download size missing".
[[nodiscard]] std::expected<DownloadItem, std::string> parse_download_descriptor(std::string_view path,
                                                                                 const nlohmann::json& entry);

// The installed file below root must match the entry's sha1 and size.
[[nodiscard]] std::expected<std::filesystem::path, std::string> check_download_entry(const std::filesystem::path& root,
                                                                                     std::string_view rel,
                                                                                     const nlohmann::json& entry);
// The same with the digest check given (file_matches_digest, or answers prepared for it).
using DigestMatcher = std::function<bool(const std::filesystem::path&, std::string_view, std::optional<std::uint64_t>)>;
[[nodiscard]] std::expected<std::filesystem::path, std::string> check_download_entry(const std::filesystem::path& root,
                                                                                     std::string_view rel,
                                                                                     const nlohmann::json& entry,
                                                                                     const DigestMatcher& matches);

}  // namespace vesk::install
