#pragma once
// Whether the files of a pack lie intact in a mods folder. Only reads; thread-safe.
//
// A manifest file is "missing" (not there), "blocked" (a folder or a symbolic link in its place),
// "verified" (a regular file of the entry's size and digest) or "corrupt" (anything else). Every
// other name in the folder, except the receipt, is an extra.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install/file_handle.hpp"
#include "install/pack_manifest.hpp"
#include "install/pack_receipt.hpp"

namespace vesk::install {

inline constexpr std::string_view mod_state_missing = "missing";
inline constexpr std::string_view mod_state_blocked = "blocked";
inline constexpr std::string_view mod_state_verified = "verified";
inline constexpr std::string_view mod_state_corrupt = "corrupt";

// Kept in memory only.
struct PackVerification {
  std::vector<std::string> states;  // one per manifest file, in manifest order
  std::vector<std::string> extras;  // sorted by bytes
  bool all_verified = false;        // no extras and every state "verified"
};

struct BoundedHash {
  std::string hex;  // lower case
  std::uint64_t bytes = 0;
};

// SHA-512 of an open file (taken over), reading pieces of 64 KiB and no more than `limit` bytes,
// so a file that grows while it is read costs no more than the limit. Failure: the I/O text.
[[nodiscard]] std::expected<BoundedHash, std::string> hash_file_sha512_bounded(FileHandle file, std::uint64_t limit);

// True when the path itself (a final link not followed) is a regular file of the entry's size and
// digest: SHA-256 when the entry has one, else SHA-512; an entry with neither never matches.
// Digests compare without regard to letter case. Never fails.
[[nodiscard]] bool verify_mod_file(const std::filesystem::path& path, const ModEntry& entry);

// The state of each entry's file below `mods_folder` (names are joined plainly: the pack rules
// validated them) and the extras. Fails only with the I/O text of an error other than "not found"
// on a manifest file, or of listing a folder that exists.
[[nodiscard]] std::expected<PackVerification, std::string> verify_pack_files(const std::filesystem::path& mods_folder,
                                                                             std::span<const ModEntry> files);

}  // namespace vesk::install
