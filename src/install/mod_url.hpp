#pragma once
// Where a mod may come from: the public mod host's file CDN, in its fixed
// "/data/<project>/versions/<version>/<file>" layout. Pure functions, thread-safe.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "vesk/deployment.hpp"

namespace vesk::install {

// The five path segments of a CDN URL, still percent-encoded as serialised: the text parses as an
// absolute URL with the scheme https, exactly `cdn_host`, port 443 (given or implied), no user name,
// no password, no query, no fragment and exactly five path segments. None otherwise.
[[nodiscard]] std::optional<std::array<std::string, 5>> cdn_path_segments(
    std::string_view url_text, std::string_view cdn_host = deployment::mod_cdn_host);

// A CDN URL whose segments are "data", 8 letters or digits, "versions", 8 letters or digits, and a
// last segment that is a valid mod file name once "%2B" is read as "+".
[[nodiscard]] bool is_allowed_mod_url(std::string_view url_text, std::string_view cdn_host = deployment::mod_cdn_host);

}  // namespace vesk::install
