#pragma once
// Lossy UTF-8 decoding. Pure function, thread-safe.

#include <string>
#include <string_view>

namespace vesk {

// Valid UTF-8 comes back unchanged; each maximal invalid subpart (as the WHATWG decoder and
// Unicode's "best practice" count them) becomes one U+FFFD.
[[nodiscard]] std::string decode_utf8_lossy(std::string_view bytes);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

}  // namespace vesk
