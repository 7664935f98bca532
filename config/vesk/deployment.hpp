#pragma once
// Deployment values compiled into the program. Nothing here is read from the
// environment at run time. Values only the maker knows are marked PLACEHOLDER.

#include <string_view>

#include "vesk/deployment_origin.hpp"
#include "vesk/game_sources.hpp"
#include "vesk/pack_policy.hpp"

namespace vesk::deployment {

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
}  // namespace vesk::deployment
