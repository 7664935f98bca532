#pragma once
// The Core API address: endpoint paths resolved against the build-time origin. The
// origin must be https, or http on a loopback host, with nothing but scheme, host
// and port; an empty setting means the local stand-in "http://127.0.0.1:3000".
// A resolved URL that leaves the origin (a "//host" or absolute path) is refused,
// so a request meant for the Core API can never go anywhere else.
//
// Thread-safety: pure function; any thread. Nothing is cached.

#include <expected>
#include <string>
#include <string_view>

#include "common/url.hpp"
#include "vesk/deployment.hpp"

namespace vesk::routines {

inline constexpr std::string_view core_api_fallback_origin = "http://127.0.0.1:3000";

// Failures: "Neplatná adresa Core API", "Core API vyžaduje HTTPS nebo lokální HTTP",
// "Neplatná cesta Core API".
[[nodiscard]] std::expected<url::Url, std::string> core_api_url(
    std::string_view path, std::string_view origin_setting = deployment::core_api_origin);

// Unicode White_Space trimmed from both ends of a UTF-8 text.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);

}  // namespace vesk::routines
