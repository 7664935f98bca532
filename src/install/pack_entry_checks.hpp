#pragma once
// The checks every pack entry passes under both the managed and the server pack rules: the
// form of a digest, and a valid file name not used twice with a size within the one-file
// limit. Pure; a PackEntryNames belongs to one validation run (not shared between threads).

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "install/pack_manifest.hpp"

namespace vesk::install {

inline constexpr std::uint64_t max_mod_file_bytes = 134217728;

// Present, exactly `length` characters, each 0-9, a-f or A-F.
[[nodiscard]] bool is_hex_digest(const std::optional<std::string>& text, std::size_t length);

// The file names of a pack's entries so far, compared without regard to ASCII letter case.
class PackEntryNames {
 public:
  // True for an entry with a valid mod file name not seen before (it is recorded) and a size
  // of 1 to max_mod_file_bytes.
  [[nodiscard]] bool admit(const ModEntry& entry);

 private:
  std::set<std::string> seen_;
};

}  // namespace vesk::install
