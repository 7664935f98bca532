#pragma once
// Standard base64 (RFC 4648 alphabet with "+" and "/"). Pure functions, thread-safe.
//
// Decoding requires canonical padding and zero trailing bits. Its failure texts:
// "Invalid symbol <byte>, offset <i>.", "Invalid input length: <n>", "Invalid last symbol <byte>,
// offset <i>." and "Invalid padding" (byte values in decimal, offsets from 0).

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

[[nodiscard]] std::string base64_encode(std::span<const std::uint8_t> bytes);
[[nodiscard]] std::string base64_encode(std::string_view bytes);
[[nodiscard]] std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text);

}  // namespace vesk
