#pragma once
// Which managed packs may be installed: the production pack of the pinned release (26.3 with
// Fabric 0.20.1), the test pack (1.21.1 with Fabric 0.16.14) and the one-file test-only pack.
// Pure, touches neither disk nor network; thread-safe.

#include <expected>
#include <string>
#include <string_view>

#include "install/pack_entry_checks.hpp"  // max_mod_file_bytes
#include "install/pack_manifest.hpp"
#include "install/pack_policy.hpp"

namespace vesk::install {

inline constexpr std::string_view unsupported_pack_text = "Nepodporovaný modpack";
inline constexpr std::string_view invalid_pack_entry_text = "Neplatná položka manifestu modů";
inline constexpr std::string_view pack_size_limit_text = "Modpack překračuje velikostní limit";

inline constexpr std::string_view test_only_pack_version = "test-1.21.1-fabric-0.16.14-pack1";
inline constexpr std::string_view test_only_pack_file = "fabric-api-0.116.1+1.21.1.jar";
inline constexpr std::string_view test_only_pack_project = "P7dR8mSH";
inline constexpr std::string_view test_only_pack_file_version = "vtBTVr1F";
// The Core API paths of the maker's own jars and of test pack files.
inline constexpr std::string_view maker_download_path = "/poltaru/downloads/cindral/";
inline constexpr std::string_view test_artifact_path = "/api/v1/game/artifacts/";

inline constexpr std::size_t max_managed_pack_files = 64;
inline constexpr std::uint64_t max_managed_pack_bytes = 536870912;

// Three dot-separated parts of 1 to 8 ASCII digits, none of two or more digits beginning with "0".
[[nodiscard]] bool is_three_number_version(std::string_view version);

// Success, or the first failed rule's text (unsupported_pack_text, invalid_pack_entry_text,
// pack_size_limit_text). Entries are examined in list order.
[[nodiscard]] std::expected<void, std::string> validate_pack_manifest(const ModManifest& manifest,
                                                                      const PackPolicy& policy = {});

}  // namespace vesk::install
