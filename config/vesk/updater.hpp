#pragma once
// The updater's settings: where the signed update manifest lives and the key its update
// archives are signed with.

#include <array>
#include <chrono>
#include <string_view>

namespace vesk::config {

// PLACEHOLDER host: the maker's web host. The path is the manifest's real one.
inline constexpr std::array<std::string_view, 1> updater_endpoints = {
    "https://www.poltaru.invalid/wendrel/downloads/vesk-update.json",
};

// PLACEHOLDER key: base64 of a minisign public-key file (two lines of 56 characters).
// Its secret half was never kept, so nothing verifies against it until the maker's
// own public key replaces it.
inline constexpr std::string_view updater_pubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgODJDQzhENzQxMTE4NTgzOQpSV1E1V0JnUmRJM01nZzRXV2I1L0V1YXZp"
    "YUNETXFOdUd4d0l0N0ovanhDdjNLZmlHK2dJUWFKTwo=";

// An update is accepted only when its signature names the version the manifest announces.
inline constexpr bool updater_require_signed_version = true;

// Time-out of each update check's request.
inline constexpr std::chrono::seconds updater_request_timeout{60};

}  // namespace vesk::config
