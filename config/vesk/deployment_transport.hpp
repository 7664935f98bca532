#pragma once
// How downloads reach their hosts. In production: through DNS, trusting the system's
// certificate store. The loopback deployment (config/loopback) sends every host to a local
// TLS server and trusts its test CA instead; the allowlist and the TLS checks stay the same.

#include <array>
#include <string_view>

namespace vesk::deployment {

// libcurl connect-to entries "HOST:443:CONNECT-HOST:CONNECT-PORT"; none in production.
inline constexpr std::array<std::string_view, 0> connect_to = {};
// CA file trusted instead of the system store; empty in production.
inline constexpr std::string_view ca_file = "";

}  // namespace vesk::deployment
