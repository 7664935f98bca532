#pragma once
// Replacing every occurrence of one text in another, as the launch placeholders and the
// token mask need it. Pure function; thread-safe.

#include <string>
#include <string_view>

namespace vesk::runtime {

// `text` with every occurrence of `from` (exact bytes, left to right, not overlapping)
// replaced by `to`. `from` must not be empty.
[[nodiscard]] std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace vesk::runtime
