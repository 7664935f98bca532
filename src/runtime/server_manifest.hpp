#pragma once
// One community server's launch configuration, read from the text of a signed launch
// document, and the rule that decides whether this build can launch it. Plain value;
// pure functions, thread-safe.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_error.hpp"
#include "install/pack_manifest.hpp"

namespace vesk::runtime {

// Longest time ahead a document may expire: it must have been signed moments ago.
inline constexpr std::uint64_t launch_document_max_lifetime_ms = 600'000;

inline constexpr std::string_view unsupported_game_configuration_text =
    "Invalid or unsupported Wendrel game configuration";

struct ServerManifest {
  std::string slug;
  std::string host;
  std::uint16_t port = 0;
  std::string kind;               // "vanilla" or "modded"
  std::string minecraft_version;  // JSON "minecraftVersion"
  std::optional<std::string> loader;
  std::optional<std::string> loader_version;  // JSON "loaderVersion"
  std::string version;                        // the server pack's version
  std::vector<install::ModEntry> files;
  std::uint64_t expires_at = 0;  // JSON "expiresAt": ms since the Unix epoch

  bool operator==(const ServerManifest&) const = default;
};

// One object (unknown members ignored; unknown members inside file entries refused) or an
// array of the ten values, then only whitespace; a key repeated anywhere is refused.
[[nodiscard]] std::expected<ServerManifest, json::JsonError> parse_server_manifest(std::string_view text);

// Requested slug, expiry within [now, now + 10 min], Minecraft 26.3, and either a plain
// "vanilla" server without loader or files, or "modded" with Fabric 0.20.1 and files.
[[nodiscard]] bool is_acceptable_server_manifest(const ServerManifest& manifest, std::string_view requested_slug,
                                                 std::uint64_t now_ms);

}  // namespace vesk::runtime
