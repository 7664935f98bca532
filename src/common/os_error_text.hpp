#pragma once
// Operating-system error codes as display text: the system's message and the number, e.g.
// "No such file or directory (os error 2)". Pure functions, thread-safe.

#include <string>
#include <system_error>

namespace vesk {

[[nodiscard]] std::string os_error_text(int code);
// The code's own message with its number, whatever its category.
[[nodiscard]] std::string os_error_text(const std::error_code& error);

}  // namespace vesk
