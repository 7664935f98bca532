#pragma once
// Strict JSON text reader for documents read from peers or disk. Pure functions, thread-safe.
//
// Refuses a repeated key in any object ("duplicate field `k`"), any non-whitespace after the value
// ("trailing characters"), nesting deeper than max_depth ("recursion limit exceeded"), invalid escapes,
// lone surrogates, control characters and invalid UTF-8 inside strings. Whitespace is space, tab,
// line feed and carriage return only (a byte-order mark is not whitespace). Objects come out sorted
// by key in byte order, as nlohmann::json keeps them. Integers that fit u64/i64 stay integers;
// every other number is a double (infinite ones are refused: "number out of range").

#include <cstddef>
#include <expected>
#include <string_view>

#include <nlohmann/json.hpp>

#include "common/json_error.hpp"

namespace vesk::json {

inline constexpr std::size_t default_max_depth = 128;

[[nodiscard]] std::expected<nlohmann::json, JsonError> read_json(std::string_view text,
                                                                 std::size_t max_depth = default_max_depth);

}  // namespace vesk::json
