#pragma once
// The one error record of the JSON reader and the record decoders. Plain value, thread-safe to copy.

#include <cstddef>
#include <string>

namespace vesk::json {

struct JsonError {
  std::string message;     // what was wrong, in the reader's own words
  std::size_t line = 0;    // 1-based; 0 when the error belongs to no text position
  std::size_t column = 0;  // bytes since the start of the line, up to where reading stopped

  // message + " at line L column C"; just the message when the line is unknown.
  [[nodiscard]] std::string text() const;
  bool operator==(const JsonError&) const = default;
};

}  // namespace vesk::json
