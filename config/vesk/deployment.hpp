#pragma once
// Deployment values compiled into the program. Nothing here is read from the
// environment at run time. Values only the maker knows are marked PLACEHOLDER.

#include <array>
#include <string_view>

#include "vesk/game_sources.hpp"

namespace vesk::deployment {

// Origin of the Core API as the native side sees it. Empty means the local
// fallback "http://127.0.0.1:3000" (the stand-in Core API during development).
inline constexpr std::string_view core_api_origin = "";

// SHA-1 of the approved 26.3 version document (also its download path segment). PLACEHOLDER.
inline constexpr std::string_view version_document_sha1 = "0000000000000000000000000000000000000000";
// SHA-1 of the other approved copy of the 26.3 version document. PLACEHOLDER.
inline constexpr std::string_view alternate_version_document_sha1 = "0000000000000000000000000000000000000000";
// SHA-256 of the canonical Fabric 0.20.1 profile text for 26.3. PLACEHOLDER.
inline constexpr std::string_view fabric_profile_sha256 =
    "0000000000000000000000000000000000000000000000000000000000000000";
// SHA-256 of net.fabricmc:fabric-loader:0.20.1. PLACEHOLDER.
inline constexpr std::string_view fabric_loader_library_sha256 =
    "0000000000000000000000000000000000000000000000000000000000000000";

// The maker's own game server as "host:port", used for quick play. PLACEHOLDER.
inline constexpr std::string_view game_server_address = "play.poltaru.invalid:25565";
// Public half of the Core API's launch-document signing key: Ed25519, 32 bytes as standard
// base64 with padding. PLACEHOLDER: a real public key whose secret half was thrown away when
// it was made, so no document verifies against it until the maker's own key replaces it.
inline constexpr std::string_view launch_document_key = "7wucTz+3xUyhKqNvuDBxI7Lq1OEI96ekAIZBWKitm1E=";
// SHA-256 of mods/poltaru-world-map-0.1.5.jar of the installed POLTARU 26.3 profile. PLACEHOLDER.
inline constexpr std::string_view world_map_jar_sha256 =
    "0000000000000000000000000000000000000000000000000000000000000000";

// Managed mod pack. The public mod host's file CDN: the only source of third-party mods.
inline constexpr std::string_view mod_cdn_host = "cdn.modrinth.com";

// The maker's own jars with the SHA-256 of each approved build (lower case, distinct, none of them
// blocked). PLACEHOLDER digests until the maker fixes them with those builds.
struct PinnedJar {
  std::string_view file_name;
  std::string_view sha256;
};
inline constexpr std::array<PinnedJar, 8> maker_jar_pins = {{
    {"poltaru-client-0.1.0.jar", "0000000000000000000000000000000000000000000000000000000000000001"},
    {"poltaru-world-map-0.1.5.jar", "0000000000000000000000000000000000000000000000000000000000000002"},
    {"poltaru-world-map-0.1.6.jar", "0000000000000000000000000000000000000000000000000000000000000003"},
    {"poltaru-world-map-0.1.7.jar", "0000000000000000000000000000000000000000000000000000000000000004"},
    {"poltaru-world-map-0.1.8.jar", "0000000000000000000000000000000000000000000000000000000000000005"},
    {"poltaru-world-map-0.1.9.jar", "0000000000000000000000000000000000000000000000000000000000000006"},
    {"poltaru-world-map-0.1.14.jar", "0000000000000000000000000000000000000000000000000000000000000007"},
    {"poltaru-legacy-items-0.1.0.jar", "0000000000000000000000000000000000000000000000000000000000000008"},
}};

// SHA-256 (lower case) of files that are never installed, in any pack. PLACEHOLDER values until the
// maker supplies the list.
inline constexpr std::array<std::string_view, 5> blocked_content_sha256 = {
    "00000000000000000000000000000000000000000000000000000000000000b1",
    "00000000000000000000000000000000000000000000000000000000000000b2",
    "00000000000000000000000000000000000000000000000000000000000000b3",
    "00000000000000000000000000000000000000000000000000000000000000b4",
    "00000000000000000000000000000000000000000000000000000000000000b5",
};

}  // namespace vesk::deployment
