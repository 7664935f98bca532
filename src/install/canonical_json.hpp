#pragma once
// The canonical text of a JSON value, the form a loader profile is pinned by:
// no whitespace, object members in ascending byte order at every depth, minimal
// string escapes, UTF-8 unescaped. Pure function, thread-safe.

#include <string>

#include <nlohmann/json.hpp>

namespace vesk::install {

[[nodiscard]] std::string canonical_json_text(const nlohmann::json& value);

// The same members, strings and numbers (1e300, never 1e+300), laid out with two spaces a
// level and one member or element a line; no line feed after the last brace.
[[nodiscard]] std::string pretty_json_text(const nlohmann::json& value);

}  // namespace vesk::install
