#pragma once
// Record decoding for documents read from peers or disk, on top of JsonCursor. Thread-safe free
// functions; a FieldSpec binds references, so use it only while its targets live.
//
// A record is an object whose members are matched to fields exactly (letter case included), in the
// order they stand in the text: an unknown key fails at once when the record refuses them ("unknown
// field `k`, expected one of `a`, `b`"), a key seen twice fails ("duplicate field `k`"), a value of
// the wrong kind fails ("invalid type: string \"a\", expected u32"), and at the closing brace the
// first missing required field in declared order fails ("missing field `k`"). A record may also be
// given as an array of all its values in field order ("invalid length 2, expected struct X with 5
// elements" when short, "trailing characters" when long). Every text carries the position.

#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_cursor.hpp"
#include "common/json_error.hpp"

namespace vesk::json {

// Reads exactly one value at the cursor into its target.
using ValueDecoder = std::function<std::expected<void, JsonError>(JsonCursor&)>;

struct FieldSpec {
  std::string_view key;
  bool required = true;  // optional fields stay untouched when absent
  ValueDecoder decode;
};

enum class UnknownFields { ignore, refuse };

// `struct_name` as in "struct ModEntry".
[[nodiscard]] std::expected<void, JsonError> read_record(JsonCursor& cursor, std::string_view struct_name,
                                                         std::span<const FieldSpec> fields, UnknownFields unknown);
[[nodiscard]] std::expected<void, JsonError> read_record(JsonCursor& cursor, std::string_view struct_name,
                                                         std::initializer_list<FieldSpec> fields,
                                                         UnknownFields unknown);

// A whole document: one value read by `root`, then only whitespace.
[[nodiscard]] std::expected<void, JsonError> read_document(std::string_view text, const ValueDecoder& root,
                                                           std::size_t max_depth = 128);

// An array whose elements are each read by `element` ("expected a sequence" otherwise).
[[nodiscard]] std::expected<void, JsonError> read_sequence(JsonCursor& cursor, const ValueDecoder& element);

// Field makers (required unless named optional; optional ones take null as absent).
[[nodiscard]] FieldSpec string_field(std::string_view key, std::string& out);
[[nodiscard]] FieldSpec optional_string_field(std::string_view key, std::optional<std::string>& out);
[[nodiscard]] FieldSpec bool_field(std::string_view key, bool& out);
[[nodiscard]] FieldSpec optional_bool_field(std::string_view key, std::optional<bool>& out);
[[nodiscard]] FieldSpec u16_field(std::string_view key, std::uint16_t& out);
[[nodiscard]] FieldSpec u32_field(std::string_view key, std::uint32_t& out);
[[nodiscard]] FieldSpec u64_field(std::string_view key, std::uint64_t& out);
// A required array field whose elements go to `element` one by one.
[[nodiscard]] FieldSpec sequence_field(std::string_view key, ValueDecoder element);

// Already parsed values (command arguments): the same wording, without a position.
// "string \"x\"", "integer `5`", "floating point `1.5`", "boolean `true`", "null", "sequence", "map".
[[nodiscard]] std::string describe_unexpected(const nlohmann::json& actual);
// "invalid type: <actual>, expected <expected>"; for an integer of the wrong range against an integer
// type name ("u32") "invalid value: integer `-1`, expected u32".
[[nodiscard]] std::string describe_type_mismatch(const nlohmann::json& actual, std::string_view expected);
[[nodiscard]] std::expected<bool, std::string> value_as_bool(const nlohmann::json& value);
[[nodiscard]] std::expected<std::uint32_t, std::string> value_as_u32(const nlohmann::json& value);
[[nodiscard]] std::expected<std::string, std::string> value_as_string(const nlohmann::json& value);

}  // namespace vesk::json
