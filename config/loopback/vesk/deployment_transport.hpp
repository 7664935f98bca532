#pragma once
// Loopback deployment (tests only): every download host's port 443 goes to the suite's local
// TLS server, whose certificate is signed by the test CA made when this build folder was
// configured. Allowlist, https, port and peer verification are checked as in production.

#include <string_view>

#include "vesk/loopback_material.hpp"

namespace vesk::deployment {

inline constexpr auto connect_to = loopback::connect_to;
inline constexpr std::string_view ca_file = loopback::ca_file;

}  // namespace vesk::deployment
