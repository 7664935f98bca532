#include "install/pack_revision.hpp"

#include <limits>
#include <vector>

namespace vesk::install {
namespace {

std::expected<std::uint32_t, std::string> parse_u32(std::string_view text) {
  if (text.empty()) {
    return std::unexpected(std::string("cannot parse integer from empty string"));
  }
  std::string_view digits = text;
  if (digits.front() == '+') {
    digits.remove_prefix(1);
    if (digits.empty()) {
      return std::unexpected(std::string("invalid digit found in string"));
    }
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    // A bad digit is reported at its own position, an overflow as soon as it happens.
    if (c < '0' || c > '9') {
      return std::unexpected(std::string("invalid digit found in string"));
    }
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) {
      return std::unexpected(std::string("number too large to fit in target type"));
    }
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::expected<PackRevision, std::string> parse_pack_revision(std::string_view version) {
  std::vector<std::uint32_t> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = version.find('.', start);
    const auto part = parse_u32(
        version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (!part) {
      return std::unexpected(part.error());
    }
    parts.push_back(*part);
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  if (parts.size() != 3) {
    return std::unexpected(std::string("Invalid Cindral pack revision"));
  }
  return PackRevision{parts[0], parts[1], parts[2]};
}

}  // namespace vesk::install
