#pragma once
// Brings the mods folder "game/mods" of a pack root into line with a validated pack
// manifest so that the folder is, at every moment, either the complete old pack or the
// complete new one, even when the process dies half way:
//
//   - the new pack is assembled in "game/.poltaru-modpack-transaction/ready" (live copies
//     reused, then the download cache "mod-downloads/{digest}/{name}", then the network),
//     verified, and given its receipt ".poltaru-receipt.json";
//   - the swap is two folder renames: "game/mods" to the transaction's "previous", then
//     "ready" to "game/mods";
//   - finish_mods_transaction settles whatever a swap left (forwards when the new folder
//     is live, backwards otherwise; a replaced folder goes to "modpack-backups/{pid}-{ns}")
//     and runs before and after every update, so a crash is recovered at the next start.
//
// Thread-safety: runs on the caller's thread; callers hold the runtime lock, so no two
// transactions work on one pack root. Progress goes to the process-wide install progress.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "install/mod_files.hpp"
#include "install/pack_manifest.hpp"
#include "install/pack_policy.hpp"
#include "install/temp_file.hpp"
#include "routines/http_client.hpp"
#include "vesk/deployment.hpp"

namespace vesk::install {

inline constexpr std::string_view live_mods_rel = "game/mods";
inline constexpr std::string_view mods_transaction_rel = "game/.poltaru-modpack-transaction";
inline constexpr std::string_view mods_backups_rel = "modpack-backups";
inline constexpr std::string_view mod_cache_rel = "mod-downloads";
inline constexpr std::string_view unexpected_mod_files_text =
    "Herní balíček obsahuje neočekávané soubory. Nic nebylo odstraněno.";

// Defaults are the production settings; tests pass a loopback transport, origin and clock.
struct ModsTransactionOptions {
  routines::HttpClientOptions client_options = mod_download_client_options();
  std::string core_api_origin{deployment::core_api_origin};
  NanoClock clock = system_nanos_since_epoch;
  PackPolicy policy{};  // pack rules for the receipt; blocked-content list
};

// Settles, verifies and (when the pack changed) updates the mods folder of `pack_root`.
// `cache_root` holds the download cache ("mod-downloads" below it; the pack root when
// none); `server_pack` selects the server pack rules for the receipt and the
// blocked-content check of every file.
[[nodiscard]] std::expected<void, std::string> install_managed_pack(
    const std::filesystem::path& pack_root, const ModManifest& manifest,
    const std::optional<std::filesystem::path>& cache_root, bool server_pack,
    const ModsTransactionOptions& options = {});

// Fills the staging folder, verifies it, writes the receipt and swaps it in. Leaves the
// transaction folder for finish_mods_transaction.
[[nodiscard]] std::expected<void, std::string> update_managed_pack(
    const ModManifest& manifest, const std::filesystem::path& mods_path,
    const std::optional<std::filesystem::path>& cache_root, const std::filesystem::path& pack_root,
    const std::filesystem::path& staging_path, bool server_pack, const std::filesystem::path& transaction_path,
    const ModsTransactionOptions& options = {});

// Brings a pack root back to no transaction. A failing step returns its error and leaves
// the transaction folder, so the next run tries again.
[[nodiscard]] std::expected<void, std::string> finish_mods_transaction(
    const std::filesystem::path& pack_root, const NanoClock& clock = system_nanos_since_epoch);

}  // namespace vesk::install
