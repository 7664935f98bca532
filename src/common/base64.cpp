#include "common/base64.hpp"

#include "common/str_cat.hpp"

#include <array>

namespace vesk {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t invalid = 0xff;
constexpr char pad = '=';

constexpr std::array<std::uint8_t, 256> decode_table = [] {
  std::array<std::uint8_t, 256> table{};
  table.fill(invalid);
  for (std::uint8_t i = 0; i < 64; ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = i;
  }
  return table;
}();

std::uint8_t byte_at(std::string_view text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

std::string invalid_symbol(std::size_t offset, std::uint8_t byte) {
  return str_cat("Invalid symbol ", unsigned{byte}, ", offset ", offset, ".");
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += alphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16;
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t n = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8;
    out += alphabet[n >> 18];
    out += alphabet[(n >> 12) & 63];
    out += alphabet[(n >> 6) & 63];
    out += pad;
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  return base64_encode(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<std::vector<std::uint8_t>, std::string> base64_decode(std::string_view text) {
  std::vector<std::uint8_t> out;
  if (text.empty()) {
    return out;
  }
  const std::size_t rem = text.size() % 4;
  // A lone stray last byte (a line feed, say) is named before anything else.
  if (rem == 1) {
    const std::uint8_t last = byte_at(text, text.size() - 1);
    if (last != pad && decode_table[last] == invalid) {
      return std::unexpected(invalid_symbol(text.size() - 1, last));
    }
  }
  // Every quad but the last is plain data; the last may carry padding.
  const std::size_t body = text.size() - rem - (rem == 0 ? 4 : 0);
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < body; i += 4) {
    std::uint32_t n = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const std::uint8_t value = decode_table[byte_at(text, i + k)];
      if (value == invalid) {
        return std::unexpected(invalid_symbol(i + k, byte_at(text, i + k)));
      }
      n = n << 6 | value;
    }
    out.push_back(static_cast<std::uint8_t>(n >> 16));
    out.push_back(static_cast<std::uint8_t>(n >> 8));
    out.push_back(static_cast<std::uint8_t>(n));
  }

  std::array<std::uint8_t, 4> morsels{};
  std::size_t morsel_count = 0;
  std::size_t padding = 0;
  std::size_t first_padding = 0;
  std::uint8_t last_symbol = 0;
  for (std::size_t k = 0; body + k < text.size(); ++k) {
    const std::uint8_t b = byte_at(text, body + k);
    if (b == pad) {
      if (k < 2) {
        return std::unexpected(invalid_symbol(body + k, b));
      }
      if (padding == 0) {
        first_padding = k;
      }
      ++padding;
      continue;
    }
    if (padding > 0) {
      return std::unexpected(invalid_symbol(body + first_padding, static_cast<std::uint8_t>(pad)));
    }
    const std::uint8_t value = decode_table[b];
    if (value == invalid) {
      return std::unexpected(invalid_symbol(body + k, b));
    }
    last_symbol = b;
    morsels[morsel_count++] = value;
  }
  if (morsel_count < 2) {
    return std::unexpected(str_cat("Invalid input length: ", body + morsel_count));
  }
  if ((padding + morsel_count) % 4 != 0) {
    return std::unexpected(std::string("Invalid padding"));
  }
  const std::size_t tail_bytes = morsel_count * 6 / 8;
  const std::uint32_t n = std::uint32_t{morsels[0]} << 26 | std::uint32_t{morsels[1]} << 20 |
                          std::uint32_t{morsels[2]} << 14 | std::uint32_t{morsels[3]} << 8;
  const std::uint32_t unused_bits = ~std::uint32_t{0} >> (tail_bytes * 8);
  if ((n & unused_bits) != 0) {
    return std::unexpected(
        str_cat("Invalid last symbol ", unsigned{last_symbol}, ", offset ", body + morsel_count - 1, "."));
  }
  for (std::size_t k = 0; k < tail_bytes; ++k) {
    out.push_back(static_cast<std::uint8_t>(n >> (24 - 8 * k)));
  }
  return out;
}

}  // namespace vesk
