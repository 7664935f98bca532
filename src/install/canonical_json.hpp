#pragma once
// The canonical text of a JSON value, the form a loader profile is pinned by:
// no whitespace, object members in ascending byte order at every depth, minimal
// string escapes, UTF-8 unescaped. Pure function, thread-safe.

#include <string>

#include <nlohmann/json.hpp>

namespace vesk::install {

[[nodiscard]] std::string canonical_json_text(const nlohmann::json& value);

}  // namespace vesk::install
