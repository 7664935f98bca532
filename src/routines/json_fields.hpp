#pragma once
// Readers of required members of JSON metadata documents. Both read in place: the
// results refer into the given value and live as long as it does. A value that is
// not an object has no members; a null member counts as missing.
//
// Thread-safety: pure functions; any thread.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vesk::routines {

// The string member `key`, else "Chybí metadata: " + key.
[[nodiscard]] std::expected<std::string_view, std::string> required_str(const nlohmann::json& value,
                                                                        std::string_view key);

// The array member `key`, else "Chybí seznam: " + key.
[[nodiscard]] std::expected<std::reference_wrapper<const nlohmann::json::array_t>, std::string> required_array(
    const nlohmann::json& value, std::string_view key);

}  // namespace vesk::routines
