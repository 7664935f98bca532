#pragma once
// The error text of a result the test expects to have failed. A result that holds a value instead
// fails the test here, with the caller's line, and yields a text no case expects, so a wrong success
// is a test failure and never a read of an error that is not there.

#include <gtest/gtest.h>

#include <expected>
#include <source_location>
#include <string>
#include <type_traits>

namespace vesk::testing {

inline constexpr const char* unexpected_success_text = "<the call succeeded>";

// Errors of another type (a failure record with its own text) work alike; a wrong success then
// yields a default-made error.
template <class T, class E>
[[nodiscard]] E failure_text(const std::expected<T, E>& result,
                             std::source_location where = std::source_location::current()) {
  if (result.has_value()) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "expected a failure, but the call succeeded";
    if constexpr (std::is_constructible_v<E, const char*>) {
      return E(unexpected_success_text);
    } else {
      return E{};
    }
  }
  return result.error();
}

}  // namespace vesk::testing
