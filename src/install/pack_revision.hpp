#pragma once
// A pack version read as three numbers, so revisions can be compared. Pure, thread-safe.

#include <compare>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vesk::install {

struct PackRevision {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t patch = 0;

  auto operator<=>(const PackRevision&) const = default;
};

// Parts split at every "."; each an unsigned 32-bit decimal number (an optional leading "+"
// accepted). The first bad part fails with the number reader's text ("cannot parse integer from
// empty string", "invalid digit found in string", "number too large to fit in target type"); a
// count other than three with "Invalid Cindral pack revision".
[[nodiscard]] std::expected<PackRevision, std::string> parse_pack_revision(std::string_view version);

}  // namespace vesk::install
