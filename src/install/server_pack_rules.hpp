#pragma once
// Which packs of community servers may be installed: 26.3 vanilla without files, or 26.3 with
// Fabric 0.20.1 and up to 120 files from the mod CDN. Pure; thread-safe.

#include <expected>
#include <string>
#include <string_view>

#include "install/blocked_content.hpp"  // the same policy, for files already on disk
#include "install/pack_manifest.hpp"
#include "install/pack_policy.hpp"

namespace vesk::install {

inline constexpr std::string_view unsupported_server_pack_text = "Unsupported Wendrel modpack";
inline constexpr std::string_view unapproved_artifact_text = "Unapproved mod artifact";
inline constexpr std::string_view server_pack_overflow_text = "Modpack size overflow";
inline constexpr std::string_view server_pack_size_limit_text = "Modpack exceeds size limit";

inline constexpr std::size_t max_server_pack_files = 120;
inline constexpr std::uint64_t max_server_pack_bytes = 1073741824;

// Success, or the first failed rule's text. The blocked list is compared exactly here: the files
// themselves are checked once they are on disk (check_blocked_content).
[[nodiscard]] std::expected<void, std::string> validate_server_pack(const ModManifest& manifest,
                                                                    const PackPolicy& policy = {});

}  // namespace vesk::install
