#pragma once
// Pull reader over one JSON text: the strict reader and the record decoders are built on it.
// Not thread-safe: one cursor per document and thread.
//
// Positions follow one rule: an error made by `error` covers every byte taken so far, one made by
// `peek_error` also covers the next byte. Lines and columns count from 1; a column counts bytes.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_error.hpp"

namespace vesk::json {

class JsonCursor {
 public:
  explicit JsonCursor(std::string_view text, std::size_t max_depth = 128);

  // Skips whitespace and shows the next byte without taking it; none at the end of the text.
  [[nodiscard]] std::optional<char> peek_token();
  void take() { ++index_; }

  [[nodiscard]] JsonError error(std::string message) const;
  [[nodiscard]] JsonError peek_error(std::string message) const;
  // "invalid type: <what stands here>, expected <expected>" for the value at the cursor (read past
  // for scalars, left in place for arrays and objects).
  [[nodiscard]] JsonError invalid_type_here(std::string_view expected);
  // An error about a record as a whole (a missing, unknown or repeated field, a short array form):
  // whitespace and the record's closing bracket, when it follows, are taken first, so the position
  // lands after the record as the reader reports it.
  [[nodiscard]] JsonError record_error(char closing, std::string message);

  // Typed values; `expected` is the wanted part of a mismatch message.
  [[nodiscard]] std::expected<std::string, JsonError> read_string(std::string_view expected = "a string");
  [[nodiscard]] std::expected<bool, JsonError> read_bool(std::string_view expected = "a boolean");
  // An integer from 0 to max; `type_name` is "u16", "u32" or "u64".
  [[nodiscard]] std::expected<std::uint64_t, JsonError> read_unsigned(std::uint64_t max, std::string_view type_name);
  // Takes a null and answers true; anything else stays in place and answers false.
  [[nodiscard]] std::expected<bool, JsonError> take_null();
  [[nodiscard]] std::expected<nlohmann::json, JsonError> read_value();
  [[nodiscard]] std::expected<void, JsonError> skip_value();

  // Containers. `enter` takes the '[' or '{' at the cursor (the nesting limit is checked here);
  // `leave` must follow once the container is done. `first` starts true for each container.
  [[nodiscard]] std::expected<void, JsonError> enter();
  void leave() { ++remaining_depth_; }
  // True when another element follows; the cursor then stands on it.
  [[nodiscard]] std::expected<bool, JsonError> next_element(bool& first);
  // Takes the closing ']' ("trailing characters" / "trailing comma" when more follows).
  [[nodiscard]] std::expected<void, JsonError> end_sequence();
  // The next key (its closing quote taken, the colon not yet), or none at the closing brace.
  [[nodiscard]] std::expected<std::optional<std::string>, JsonError> next_key(bool& first);
  [[nodiscard]] std::expected<void, JsonError> take_colon();
  [[nodiscard]] std::expected<void, JsonError> end_map();

  // Only whitespace may follow the document's value.
  [[nodiscard]] std::expected<void, JsonError> finish();

 private:
  struct Number {
    enum class Kind { unsigned_integer, signed_integer, floating } kind;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
  };

  [[nodiscard]] std::optional<char> peek_byte() const;
  // Between a container's members (`closing` is ']' or '}'): false at the closing bracket, true when
  // another member follows, the separating comma taken.
  [[nodiscard]] std::expected<bool, JsonError> next_member(bool& first, char closing);
  [[nodiscard]] JsonError error_at(std::size_t index, std::string message) const;
  [[nodiscard]] std::expected<std::string, JsonError> parse_string_body();
  [[nodiscard]] std::expected<void, JsonError> parse_escape(std::string& out);
  [[nodiscard]] std::expected<std::uint16_t, JsonError> parse_hex4();
  [[nodiscard]] std::expected<void, JsonError> parse_ident(std::string_view rest);
  // Parses the number at the cursor (the '-' not yet taken).
  [[nodiscard]] std::expected<Number, JsonError> parse_number();
  [[nodiscard]] std::expected<nlohmann::json, JsonError> read_array();
  [[nodiscard]] std::expected<nlohmann::json, JsonError> read_object();

  std::string_view text_;
  std::size_t index_ = 0;
  std::size_t remaining_depth_;
};

}  // namespace vesk::json
