#pragma once
// Shortest round-trip text of a double as the reader's messages show it: a fraction always shows
// (".0" added), exponents only outside 1e-5..1e16 ("1.0", "4096.5", "1e16", "1.8446744073709552e19",
// "-0.0"). Pure function, thread-safe.

#include <string>

namespace vesk::json {

[[nodiscard]] std::string format_float(double value);

}  // namespace vesk::json
