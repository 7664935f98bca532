#include "install/canonical_json.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

namespace vesk::install {
namespace {

void write_string(std::string& out, const std::string& text) {
  static constexpr char hex_digits[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += hex_digits[byte >> 4];
          out += hex_digits[byte & 0x0f];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Shortest round-trip digits, laid out as the maker's JSON writer lays them out:
// "1.0", "0.001", "12.5", "1e300", "1.5e-7" (no '+', no leading exponent zeros).
void write_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  if (text.starts_with('-')) {
    out += '-';
    text.remove_prefix(1);
  }
  const auto e = text.find('e');
  std::string digits(1, text[0]);
  if (text.size() > 1 && text[1] == '.') {
    digits.append(text.substr(2, e - 2));
  }
  std::string_view exponent_text = text.substr(e + 1);
  const bool negative_exponent = exponent_text.starts_with('-');
  if (exponent_text.starts_with('-') || exponent_text.starts_with('+')) {
    exponent_text.remove_prefix(1);
  }
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  if (negative_exponent) {
    exponent = -exponent;
  }
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // 10^(point-1) <= |value| < 10^point
  const int zeros = point - length;
  if (zeros >= 0 && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(zeros), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(point - 1);
  }
}

// `depth` < 0: no whitespace at all; else the layout of a pretty print with two spaces a level,
// `depth` levels in.
void write_value(std::string& out, const nlohmann::json& value, int depth) {
  const bool pretty = depth >= 0;
  const auto open_line = [&](int level) {
    if (pretty) {
      out += '\n';
      out.append(2 * static_cast<std::size_t>(level), ' ');
    }
  };
  const int inner = pretty ? depth + 1 : -1;
  switch (value.type()) {
    case nlohmann::json::value_t::object: {
      // nlohmann::json keeps members sorted by std::less<std::string>: byte order.
      std::vector<const std::string*> keys;
      keys.reserve(value.size());
      for (auto it = value.begin(); it != value.end(); ++it) {
        keys.push_back(&it.key());
      }
      std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
      out += '{';
      bool first = true;
      for (const std::string* key : keys) {
        if (!first) {
          out += ',';
        }
        first = false;
        open_line(inner);
        write_string(out, *key);
        out += pretty ? ": " : ":";
        write_value(out, value.at(*key), inner);
      }
      if (!keys.empty()) {
        open_line(depth);
      }
      out += '}';
      break;
    }
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& element : value) {
        if (!first) {
          out += ',';
        }
        first = false;
        open_line(inner);
        write_value(out, element, inner);
      }
      if (!value.empty()) {
        open_line(depth);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::string: write_string(out, value.get_ref<const std::string&>()); break;
    case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case nlohmann::json::value_t::number_integer: out += std::to_string(value.get<std::int64_t>()); break;
    case nlohmann::json::value_t::number_unsigned: out += std::to_string(value.get<std::uint64_t>()); break;
    case nlohmann::json::value_t::number_float: write_double(out, value.get<double>()); break;
    default: out += "null";
  }
}

}  // namespace

std::string canonical_json_text(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, -1);
  return out;
}

std::string pretty_json_text(const nlohmann::json& value) {
  std::string out;
  write_value(out, value, 0);
  return out;
}

}  // namespace vesk::install
