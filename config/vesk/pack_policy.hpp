#pragma once
// The managed pack's policy: the only source of third-party mods, the pins of the maker's own jars and
// the files never installed. Every deployment includes it; one that needs other values puts its own
// vesk/pack_policy.hpp first on its include path.

#include <array>
#include <string_view>

namespace vesk::deployment {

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
