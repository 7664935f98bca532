#pragma once
// How the reader names a value it did not expect, as part of "invalid type: ..." messages.
// Pure functions, thread-safe.

#include <cstdint>
#include <string>
#include <string_view>

namespace vesk::json {

// string "a\"b" (quoted, with \", \\, \n, \r, \t, \0 and \u{..} escapes for other controls)
[[nodiscard]] std::string unexpected_string(std::string_view text);
[[nodiscard]] std::string unexpected_unsigned(std::uint64_t value);  // integer `5`
[[nodiscard]] std::string unexpected_signed(std::int64_t value);     // integer `-5`
[[nodiscard]] std::string unexpected_float(double value);            // floating point `1.5`

}  // namespace vesk::json
