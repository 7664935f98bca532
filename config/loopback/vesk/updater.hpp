#pragma once
// Loopback deployment (tests only): the updater's settings. Same endpoint and rules as in
// production; the key is the test key made when this build folder was configured.

#include <array>
#include <chrono>
#include <string_view>

#include "vesk/loopback_material.hpp"

namespace vesk::config {

inline constexpr std::array<std::string_view, 1> updater_endpoints = {
    "https://www.poltaru.invalid/wendrel/downloads/vesk-update.json",
};
inline constexpr std::string_view updater_pubkey = loopback::updater_pubkey;
inline constexpr bool updater_require_signed_version = true;
inline constexpr std::chrono::seconds updater_request_timeout{60};

}  // namespace vesk::config
