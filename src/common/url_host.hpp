// Host parsing of the URL parser (internal to vesk_common). Pure functions:
// thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "common/url.hpp"

namespace vesk::url::detail {

struct ParsedHost {
  HostKind kind = HostKind::none;
  std::string text;  // serialised: IPv6 in brackets, IPv4 dotted decimal
};

// The URL Standard's host parser. `is_opaque` is true for non-special schemes.
// The error is the parser's failure text.
[[nodiscard]] std::expected<ParsedHost, std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace vesk::url::detail
