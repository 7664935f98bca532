#pragma once
// Loopback deployment (tests only, -DVESK_DEPLOYMENT=loopback in a build folder of its own):
// the same names as the production values in config/vesk/deployment.hpp, pointing at the
// end-to-end suite's stand-in Core API and fixture universe. Nothing here is read from the
// environment either. The suite's first step checks the fixture pins against the universe it
// serves (tests/e2e/fixture/universe.mjs).

#include <string_view>

#include "vesk/deployment_origin.hpp"
#include "vesk/game_sources.hpp"
#include "vesk/loopback_material.hpp"
#include "vesk/pack_policy.hpp"

namespace vesk::deployment {

// Pins of the fixture universe (tests/e2e/fixture/universe.mjs).
// SHA-1 of the fixture's 26.3 version document (also its download path segment).
inline constexpr std::string_view version_document_sha1 = "2ed844bfd82695faeef317d5a0398b687b4e7fd3";
// SHA-1 of its compact copy.
inline constexpr std::string_view alternate_version_document_sha1 = "f7e476b52230ed96cf48b86fc8ca22db1f2cb7a6";
// SHA-256 of the canonical text of the fixture's Fabric 0.20.1 profile.
inline constexpr std::string_view fabric_profile_sha256 =
    "3802e9c9920dc0f451e30b6462622e58fbe80fc77222b7d0968e0c4d6d66591a";
// SHA-256 of the fixture's net.fabricmc:fabric-loader:0.20.1.
inline constexpr std::string_view fabric_loader_library_sha256 =
    "9f9d5ef653ae7aee90c10ae4dac04b2cb99624786c90280f0eb313a819ae538d";

// The maker's own game server as "host:port", used for quick play. PLACEHOLDER.
inline constexpr std::string_view game_server_address = "play.poltaru.invalid:25565";
// The test launch-document key made when the build folder was configured (the stand-in signs
// with its secret half).
inline constexpr std::string_view launch_document_key = loopback::launch_document_key;
}  // namespace vesk::deployment
