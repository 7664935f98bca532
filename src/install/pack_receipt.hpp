#pragma once
// The receipt of the pack installed last below a pack root: a ModManifest kept as
// "game/mods/.poltaru-receipt.json" (older installations: "installed-client-pack.json" in the
// pack root). Only reads; thread-safe.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "install/pack_manifest.hpp"
#include "install/pack_policy.hpp"

namespace vesk::install {

inline constexpr std::string_view receipt_file_name = ".poltaru-receipt.json";
inline constexpr std::string_view receipt_rel_path = "game/mods/.poltaru-receipt.json";
inline constexpr std::string_view legacy_receipt_rel_path = "installed-client-pack.json";
inline constexpr std::uint64_t max_receipt_bytes = 262144;

// The receipt, read through a bounded buffer, parsed and validated with the server pack rules
// (`server_rules`) or the managed pack rules. The legacy location is read only when the current
// one does not exist. Anything missing, unreadable, oversized, not a regular file, malformed or
// refused by the rules counts as no receipt.
[[nodiscard]] std::optional<ModManifest> load_pack_receipt(const std::filesystem::path& pack_root, bool server_rules,
                                                           const PackPolicy& policy = {});

}  // namespace vesk::install
