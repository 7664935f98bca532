#pragma once
// Joins texts and integers into one string (g++ 12 has no <format>). Pure, thread-safe.

#include <concepts>
#include <string>
#include <string_view>

namespace vesk {
namespace detail {

inline void append_piece(std::string& out, std::string_view text) { out.append(text); }
inline void append_piece(std::string& out, char c) { out.push_back(c); }
template <std::integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>)
void append_piece(std::string& out, T value) {
  out.append(std::to_string(value));
}

}  // namespace detail

template <typename... Parts>
[[nodiscard]] std::string str_cat(const Parts&... parts) {
  std::string out;
  (detail::append_piece(out, parts), ...);
  return out;
}

}  // namespace vesk
