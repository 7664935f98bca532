#pragma once
// UTF-8 checking, lossy decoding and encoding. Pure functions, thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

namespace vesk {

// Valid UTF-8 comes back unchanged; each maximal invalid subpart (as the WHATWG decoder and
// Unicode's "best practice" count them) becomes one U+FFFD.
[[nodiscard]] std::string decode_utf8_lossy(std::string_view bytes);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// The code point whose sequence starts at `at` (< size) in well-formed UTF-8, and the sequence's
// length; a sequence cut short by the end of the text counts only the bytes there are.
struct CodePointAt {
  char32_t code_point;
  std::size_t length;
};
[[nodiscard]] CodePointAt code_point_at(std::string_view utf8, std::size_t at);

// Appends one code point (below U+110000) as UTF-8; a lone surrogate takes three bytes like any
// other code point below U+10000.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace vesk
