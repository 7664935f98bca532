#include "common/json_cursor.hpp"

#include "common/str_cat.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>
#include <utility>

#include "common/hex_digit.hpp"
#include "common/json_unexpected.hpp"
#include "common/utf8.hpp"

namespace vesk::json {
namespace {

bool is_whitespace(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimal magnitude of a number text whose conversion left the double range: above zero means it
// overflowed, otherwise it underflowed.
long long decimal_magnitude(std::string_view lexeme) {
  std::size_t i = (!lexeme.empty() && lexeme.front() == '-') ? 1 : 0;
  long long integer_digits = 0;
  long long leading_fraction_zeros = 0;
  bool seen_nonzero = false;
  for (; i < lexeme.size() && is_digit(lexeme[i]); ++i) {
    if (lexeme[i] != '0' || seen_nonzero) {
      seen_nonzero = true;
      ++integer_digits;
    }
  }
  if (i < lexeme.size() && lexeme[i] == '.') {
    for (++i; i < lexeme.size() && is_digit(lexeme[i]); ++i) {
      if (!seen_nonzero) {
        if (lexeme[i] == '0') {
          ++leading_fraction_zeros;
        } else {
          seen_nonzero = true;
        }
      }
    }
  }
  long long exponent = 0;
  if (i < lexeme.size() && (lexeme[i] == 'e' || lexeme[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < lexeme.size() && (lexeme[i] == '+' || lexeme[i] == '-')) {
      negative = lexeme[i] == '-';
      ++i;
    }
    for (; i < lexeme.size() && is_digit(lexeme[i]); ++i) {
      exponent = std::min<long long>(exponent * 10 + (lexeme[i] - '0'), 1'000'000'000LL);
    }
    if (negative) {
      exponent = -exponent;
    }
  }
  const long long base = integer_digits > 0 ? integer_digits : -leading_fraction_zeros;
  return base + exponent;
}

}  // namespace

JsonCursor::JsonCursor(std::string_view text, std::size_t max_depth) : text_(text), remaining_depth_(max_depth + 1) {}

std::optional<char> JsonCursor::peek_byte() const {
  if (index_ < text_.size()) {
    return text_[index_];
  }
  return std::nullopt;
}

std::optional<char> JsonCursor::peek_token() {
  while (index_ < text_.size() && is_whitespace(text_[index_])) {
    ++index_;
  }
  return peek_byte();
}

JsonError JsonCursor::error_at(std::size_t index, std::string message) const {
  JsonError e{std::move(message), 1, 0};
  const std::size_t end = std::min(index, text_.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text_[i] == '\n') {
      ++e.line;
      e.column = 0;
    } else {
      ++e.column;
    }
  }
  return e;
}

JsonError JsonCursor::error(std::string message) const { return error_at(index_, std::move(message)); }

JsonError JsonCursor::peek_error(std::string message) const { return error_at(index_ + 1, std::move(message)); }

std::expected<void, JsonError> JsonCursor::parse_ident(std::string_view rest) {
  for (const char expected : rest) {
    if (index_ >= text_.size()) {
      return std::unexpected(error("EOF while parsing a value"));
    }
    const char got = text_[index_++];
    if (got != expected) {
      return std::unexpected(error("expected ident"));
    }
  }
  return {};
}

std::expected<std::uint16_t, JsonError> JsonCursor::parse_hex4() {
  if (text_.size() - index_ < 4) {
    index_ = text_.size();
    return std::unexpected(error("EOF while parsing a string"));
  }
  int value = 0;
  bool valid = true;
  for (std::size_t k = 0; k < 4; ++k) {
    const int digit = hex_digit_value(text_[index_ + k]);
    valid = valid && digit >= 0;
    value = value * 16 + std::max(digit, 0);
  }
  index_ += 4;
  if (!valid) {
    return std::unexpected(error("invalid escape"));
  }
  return static_cast<std::uint16_t>(value);
}

std::expected<void, JsonError> JsonCursor::parse_escape(std::string& out) {
  if (index_ >= text_.size()) {
    return std::unexpected(error("EOF while parsing a string"));
  }
  const char c = text_[index_++];
  switch (c) {
    case '"': out.push_back('"'); return {};
    case '\\': out.push_back('\\'); return {};
    case '/': out.push_back('/'); return {};
    case 'b': out.push_back('\b'); return {};
    case 'f': out.push_back('\f'); return {};
    case 'n': out.push_back('\n'); return {};
    case 'r': out.push_back('\r'); return {};
    case 't': out.push_back('\t'); return {};
    case 'u': break;
    default: return std::unexpected(error("invalid escape"));
  }
  const auto first = parse_hex4();
  if (!first) {
    return std::unexpected(first.error());
  }
  const std::uint16_t n1 = *first;
  if (n1 >= 0xdc00 && n1 <= 0xdfff) {
    return std::unexpected(error("lone leading surrogate in hex escape"));
  }
  if (n1 < 0xd800 || n1 > 0xdbff) {
    append_utf8(out, n1);
    return {};
  }
  // A leading surrogate must be followed by an escaped trailing one.
  for (const char expected : {'\\', 'u'}) {
    if (index_ >= text_.size()) {
      return std::unexpected(error("EOF while parsing a string"));
    }
    const char got = text_[index_++];
    if (got != expected) {
      return std::unexpected(error("unexpected end of hex escape"));
    }
  }
  const auto second = parse_hex4();
  if (!second) {
    return std::unexpected(second.error());
  }
  const std::uint16_t n2 = *second;
  if (n2 < 0xdc00 || n2 > 0xdfff) {
    return std::unexpected(error("lone leading surrogate in hex escape"));
  }
  append_utf8(
      out, ((static_cast<std::uint32_t>(n1) - 0xd800u) << 10 | (static_cast<std::uint32_t>(n2) - 0xdc00u)) + 0x10000u);
  return {};
}

std::expected<std::string, JsonError> JsonCursor::parse_string_body() {
  std::string out;
  for (;;) {
    const std::size_t start = index_;
    while (index_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[index_]);
      if (c == '"' || c == '\\' || c < 0x20) {
        break;
      }
      ++index_;
    }
    out.append(text_.substr(start, index_ - start));
    if (index_ == text_.size()) {
      return std::unexpected(error("EOF while parsing a string"));
    }
    const char c = text_[index_++];
    if (c == '"') {
      if (!is_valid_utf8(out)) {
        return std::unexpected(error("invalid unicode code point"));
      }
      return out;
    }
    if (c != '\\') {
      return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
    if (auto escaped = parse_escape(out); !escaped) {
      return std::unexpected(escaped.error());
    }
  }
}

std::expected<JsonCursor::Number, JsonError> JsonCursor::parse_number() {
  const std::size_t start = index_;
  bool positive = true;
  if (peek_byte() == '-') {
    ++index_;
    positive = false;
  }
  if (index_ >= text_.size()) {
    return std::unexpected(error("EOF while parsing a value"));
  }
  const char first = text_[index_++];
  if (first == '0') {
    if (auto next = peek_byte(); next && is_digit(*next)) {
      return std::unexpected(peek_error("invalid number"));
    }
  } else if (first >= '1' && first <= '9') {
    while (index_ < text_.size() && is_digit(text_[index_])) {
      ++index_;
    }
  } else {
    return std::unexpected(error("invalid number"));
  }
  bool floating = false;
  if (peek_byte() == '.') {
    floating = true;
    ++index_;
    const std::size_t digits_start = index_;
    while (index_ < text_.size() && is_digit(text_[index_])) {
      ++index_;
    }
    if (index_ == digits_start) {
      return std::unexpected(peek_error(index_ < text_.size() ? "invalid number" : "EOF while parsing a value"));
    }
  }
  if (const auto e = peek_byte(); e == 'e' || e == 'E') {
    floating = true;
    ++index_;
    if (const auto sign = peek_byte(); sign == '+' || sign == '-') {
      ++index_;
    }
    if (index_ >= text_.size()) {
      return std::unexpected(error("EOF while parsing a value"));
    }
    if (!is_digit(text_[index_++])) {
      return std::unexpected(error("invalid number"));
    }
    while (index_ < text_.size() && is_digit(text_[index_])) {
      ++index_;
    }
  }
  const std::string_view lexeme = text_.substr(start, index_ - start);
  Number number{Number::Kind::floating};
  if (!floating) {
    const std::string_view digits = positive ? lexeme : lexeme.substr(1);
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (ec == std::errc() && ptr == digits.data() + digits.size()) {
      if (positive) {
        return Number{Number::Kind::unsigned_integer, magnitude};
      }
      // Negative zero and integers below the i64 range are read as doubles.
      if (magnitude != 0 && magnitude <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1) {
        number.kind = Number::Kind::signed_integer;
        number.i = magnitude == static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                       ? std::numeric_limits<std::int64_t>::min()
                       : -static_cast<std::int64_t>(magnitude);
        return number;
      }
    }
  }
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (decimal_magnitude(lexeme) > 0) {
      return std::unexpected(error("number out of range"));
    }
    value = positive ? 0.0 : -0.0;
  } else if (ec != std::errc() || ptr != lexeme.data() + lexeme.size()) {
    return std::unexpected(error("invalid number"));
  }
  number.f = value;
  return number;
}

JsonError JsonCursor::record_error(char closing, std::string message) {
  if (peek_token() == closing) {
    ++index_;
  }
  return error(std::move(message));
}

JsonError JsonCursor::invalid_type_here(std::string_view expected) {
  const auto peek = peek_token();
  if (!peek) {
    return peek_error("EOF while parsing a value");
  }
  std::string found;
  switch (*peek) {
    case 'n':
    case 't':
    case 'f': {
      ++index_;
      const std::string_view rest = *peek == 'n' ? "ull" : *peek == 't' ? "rue" : "alse";
      if (auto ident = parse_ident(rest); !ident) {
        return ident.error();
      }
      found = *peek == 'n' ? "null" : *peek == 't' ? "boolean `true`" : "boolean `false`";
      break;
    }
    case '"': {
      ++index_;
      const auto s = parse_string_body();
      if (!s) {
        return s.error();
      }
      found = unexpected_string(*s);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (*peek != '-' && !is_digit(*peek)) {
        return peek_error("expected value");
      }
      const auto n = parse_number();
      if (!n) {
        return n.error();
      }
      found = n->kind == Number::Kind::unsigned_integer ? unexpected_unsigned(n->u)
              : n->kind == Number::Kind::signed_integer ? unexpected_signed(n->i)
                                                        : unexpected_float(n->f);
    }
  }
  return error(str_cat("invalid type: ", found, ", expected ", expected));
}

std::expected<std::string, JsonError> JsonCursor::read_string(std::string_view expected) {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing a value"));
  }
  if (*peek != '"') {
    return std::unexpected(invalid_type_here(expected));
  }
  ++index_;
  return parse_string_body();
}

std::expected<bool, JsonError> JsonCursor::read_bool(std::string_view expected) {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing a value"));
  }
  if (*peek == 't' || *peek == 'f') {
    ++index_;
    if (auto ident = parse_ident(*peek == 't' ? "rue" : "alse"); !ident) {
      return std::unexpected(ident.error());
    }
    return *peek == 't';
  }
  return std::unexpected(invalid_type_here(expected));
}

std::expected<std::uint64_t, JsonError> JsonCursor::read_unsigned(std::uint64_t max, std::string_view type_name) {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing a value"));
  }
  if (*peek != '-' && !is_digit(*peek)) {
    return std::unexpected(invalid_type_here(type_name));
  }
  const auto n = parse_number();
  if (!n) {
    return std::unexpected(n.error());
  }
  switch (n->kind) {
    case Number::Kind::unsigned_integer:
      if (n->u > max) {
        return std::unexpected(error(str_cat("invalid value: ", unexpected_unsigned(n->u), ", expected ", type_name)));
      }
      return n->u;
    case Number::Kind::signed_integer:
      return std::unexpected(error(str_cat("invalid value: ", unexpected_signed(n->i), ", expected ", type_name)));
    case Number::Kind::floating: break;
  }
  return std::unexpected(error(str_cat("invalid type: ", unexpected_float(n->f), ", expected ", type_name)));
}

std::expected<bool, JsonError> JsonCursor::take_null() {
  if (peek_token() != 'n') {
    return false;
  }
  ++index_;
  if (auto ident = parse_ident("ull"); !ident) {
    return std::unexpected(ident.error());
  }
  return true;
}

std::expected<void, JsonError> JsonCursor::enter() {
  if (--remaining_depth_ == 0) {
    ++remaining_depth_;
    return std::unexpected(peek_error("recursion limit exceeded"));
  }
  ++index_;
  return {};
}

std::expected<bool, JsonError> JsonCursor::next_member(bool& first, char closing) {
  const bool list = closing == ']';
  auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error(list ? "EOF while parsing a list" : "EOF while parsing an object"));
  }
  if (*peek == closing) {
    return false;
  }
  if (*peek == ',' && !first) {
    ++index_;
    peek = peek_token();
  } else if (first) {
    first = false;
  } else {
    return std::unexpected(peek_error(list ? "expected `,` or `]`" : "expected `,` or `}`"));
  }
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing a value"));
  }
  if (*peek == closing) {
    return std::unexpected(peek_error("trailing comma"));
  }
  return true;
}

std::expected<bool, JsonError> JsonCursor::next_element(bool& first) { return next_member(first, ']'); }

std::expected<void, JsonError> JsonCursor::end_sequence() {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing a list"));
  }
  if (*peek == ']') {
    ++index_;
    return {};
  }
  if (*peek == ',') {
    ++index_;
    return std::unexpected(peek_error(peek_token() == ']' ? "trailing comma" : "trailing characters"));
  }
  return std::unexpected(peek_error("expected `,` or `]`"));
}

std::expected<std::optional<std::string>, JsonError> JsonCursor::next_key(bool& first) {
  const auto more = next_member(first, '}');
  if (!more) {
    return std::unexpected(more.error());
  }
  if (!*more) {
    return std::optional<std::string>{};
  }
  const auto peek = peek_token();
  if (*peek != '"') {
    return std::unexpected(peek_error("key must be a string"));
  }
  ++index_;
  auto key = parse_string_body();
  if (!key) {
    return std::unexpected(key.error());
  }
  return std::optional<std::string>(std::move(*key));
}

std::expected<void, JsonError> JsonCursor::take_colon() {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing an object"));
  }
  if (*peek != ':') {
    return std::unexpected(peek_error("expected `:`"));
  }
  ++index_;
  return {};
}

std::expected<void, JsonError> JsonCursor::end_map() {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing an object"));
  }
  if (*peek == '}') {
    ++index_;
    return {};
  }
  return std::unexpected(peek_error(*peek == ',' ? "trailing comma" : "trailing characters"));
}

std::expected<nlohmann::json, JsonError> JsonCursor::read_array() {
  nlohmann::json array = nlohmann::json::array();
  bool first = true;
  for (;;) {
    const auto more = next_element(first);
    if (!more) {
      return std::unexpected(more.error());
    }
    if (!*more) {
      break;
    }
    auto value = read_value();
    if (!value) {
      return value;
    }
    array.push_back(std::move(*value));
  }
  if (auto end = end_sequence(); !end) {
    return std::unexpected(end.error());
  }
  return array;
}

std::expected<nlohmann::json, JsonError> JsonCursor::read_object() {
  nlohmann::json object = nlohmann::json::object();
  bool first = true;
  for (;;) {
    auto key = next_key(first);
    if (!key) {
      return std::unexpected(key.error());
    }
    if (!*key) {
      break;
    }
    if (object.contains(**key)) {
      return std::unexpected(error(str_cat("duplicate field `", **key, "`")));
    }
    if (auto colon = take_colon(); !colon) {
      return std::unexpected(colon.error());
    }
    auto value = read_value();
    if (!value) {
      return value;
    }
    object.emplace(std::move(**key), std::move(*value));
  }
  if (auto end = end_map(); !end) {
    return std::unexpected(end.error());
  }
  return object;
}

std::expected<nlohmann::json, JsonError> JsonCursor::read_value() {
  const auto peek = peek_token();
  if (!peek) {
    return std::unexpected(peek_error("EOF while parsing a value"));
  }
  switch (*peek) {
    case 'n':
      ++index_;
      if (auto ident = parse_ident("ull"); !ident) {
        return std::unexpected(ident.error());
      }
      return nlohmann::json(nullptr);
    case 't':
    case 'f': {
      ++index_;
      if (auto ident = parse_ident(*peek == 't' ? "rue" : "alse"); !ident) {
        return std::unexpected(ident.error());
      }
      return nlohmann::json(*peek == 't');
    }
    case '"': {
      ++index_;
      auto s = parse_string_body();
      if (!s) {
        return std::unexpected(s.error());
      }
      return nlohmann::json(std::move(*s));
    }
    case '[':
    case '{': {
      if (auto entered = enter(); !entered) {
        return std::unexpected(entered.error());
      }
      auto value = *peek == '[' ? read_array() : read_object();
      leave();
      return value;
    }
    default: break;
  }
  if (*peek != '-' && !is_digit(*peek)) {
    return std::unexpected(peek_error("expected value"));
  }
  const auto n = parse_number();
  if (!n) {
    return std::unexpected(n.error());
  }
  switch (n->kind) {
    case Number::Kind::unsigned_integer: return nlohmann::json(n->u);
    case Number::Kind::signed_integer: return nlohmann::json(n->i);
    case Number::Kind::floating: break;
  }
  return nlohmann::json(n->f);
}

std::expected<void, JsonError> JsonCursor::skip_value() {
  auto value = read_value();
  if (!value) {
    return std::unexpected(value.error());
  }
  return {};
}

std::expected<void, JsonError> JsonCursor::finish() {
  if (peek_token()) {
    return std::unexpected(peek_error("trailing characters"));
  }
  return {};
}

}  // namespace vesk::json
