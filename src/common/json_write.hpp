#pragma once
// JSON text as this system writes it. Pure functions, thread-safe. Invalid UTF-8 in a string never
// throws: it is written with U+FFFD in its place.
//
// Pretty form: two-space indentation, "key": value, "[]" / "{}" for empty containers, no line break
// after the last bracket. Keys of nlohmann::json come sorted in byte order; ordered_json keeps its
// declared order. Only the quotation mark, the backslash and control characters are escaped.

#include <string>

#include <nlohmann/json.hpp>

namespace vesk::json {

[[nodiscard]] std::string to_pretty_json(const nlohmann::json& value);
[[nodiscard]] std::string to_pretty_json(const nlohmann::ordered_json& value);
[[nodiscard]] std::string to_compact_json(const nlohmann::json& value);
[[nodiscard]] std::string to_compact_json(const nlohmann::ordered_json& value);

}  // namespace vesk::json
