#include "common/json_unexpected.hpp"

#include "common/json_float_text.hpp"
#include "common/str_cat.hpp"
#include "common/utf8.hpp"

namespace vesk::json {
namespace {

// Code points shown escaped rather than as themselves: controls, combining marks and invisible
// format characters.
bool shown_escaped(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || cp == 0xad || (cp >= 0x300 && cp <= 0x36f) ||
         (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2060 && cp <= 0x2064) ||
         cp == 0xfeff;
}

std::string hex_escape(std::uint32_t cp) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string hex;
  do {
    hex.insert(hex.begin(), digits[cp & 0x0f]);
    cp >>= 4;
  } while (cp != 0);
  return "\\u{" + hex + "}";
}

}  // namespace

std::string unexpected_string(std::string_view text) {
  std::string out = "string \"";
  std::size_t i = 0;
  while (i < text.size()) {
    const auto [cp, length] = code_point_at(text, i);
    switch (cp) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (shown_escaped(cp)) {
          out += hex_escape(static_cast<std::uint32_t>(cp));
        } else {
          out.append(text.substr(i, length));
        }
    }
    i += length;
  }
  out += '"';
  return out;
}

std::string unexpected_unsigned(std::uint64_t value) { return str_cat("integer `", value, "`"); }

std::string unexpected_signed(std::int64_t value) { return str_cat("integer `", value, "`"); }

std::string unexpected_float(double value) { return str_cat("floating point `", format_float(value), "`"); }

}  // namespace vesk::json
