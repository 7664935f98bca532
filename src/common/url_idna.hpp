// Domain to ASCII of the URL parser (internal to vesk_common): UTS 46
// non-transitional processing through libidn2. Thread-safe.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vesk::url::detail {

// `domain` is valid UTF-8 (already percent-decoded). The error is the parser's
// failure text. The result may still hold forbidden domain code points; the
// host parser checks those.
[[nodiscard]] std::expected<std::string, std::string> domain_to_ascii(std::string_view domain);

// RFC 3492 Punycode of one label's code points, without the "xn--" prefix.
// Decoding fails on malformed input or on a result that is not Unicode scalars.
[[nodiscard]] std::expected<std::u32string, std::string> punycode_decode(std::string_view input);

}  // namespace vesk::url::detail
