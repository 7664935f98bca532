#include "install/mods_transaction.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "install/blocked_content.hpp"
#include "install/file_step_hook.hpp"
#include "install/install_progress.hpp"
#include "install/metadata_files.hpp"
#include "install/mod_files.hpp"
#include "install/pack_receipt.hpp"
#include "install/pack_verification.hpp"
#include "install/transaction_fs.hpp"
#include "routines/error_text.hpp"
#include "routines/http_error_text.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

constexpr std::string_view verifying_phase = "Ověření herního balíčku";

std::string pid_text() { return std::to_string(static_cast<long long>(::getpid())); }

// The digest that names an entry's cache folder, as the manifest writes it.
const std::optional<std::string>& cache_digest(const ModEntry& entry) {
  return entry.sha256 ? entry.sha256 : entry.sha512;
}

std::string cache_rel(std::string_view digest, std::string_view filename) {
  return std::string(mod_cache_rel) + "/" + std::string(digest) + "/" + std::string(filename);
}

// True for a folder or a symbolic link at the path itself.
bool is_folder_or_link(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return false;
  }
  return S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode);
}

// ".{filename}-{decimal number}.tmp": a download of that file in progress, by that process.
bool is_download_temp_of(std::string_view name, std::string_view filename) {
  const std::string prefix = "." + std::string(filename) + "-";
  constexpr std::string_view suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return false;
  }
  const auto number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; });
}

// Removes every download temporary of `filename` in the cache folder. Installs hold the
// runtime lock, so no other run is writing one of them now.
std::expected<void, std::string> remove_stale_downloads(const std::filesystem::path& folder,
                                                        std::string_view filename) {
  std::error_code error;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().string();
    if (!is_download_temp_of(name, filename)) continue;
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) stale.push_back(it->path());
  }
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  for (const auto& path : stale) {
    if (auto removed = remove_file(path); !removed) {
      return removed;
    }
  }
  return {};
}

// The bytes still to fetch: files with neither an intact live copy nor an intact cached one.
std::uint64_t remaining_download_bytes(const ModManifest& manifest, const std::filesystem::path& mods_path,
                                       const std::filesystem::path& cache_base) {
  std::uint64_t total = 0;
  for (const auto& entry : manifest.files) {
    if (verify_mod_file(mods_path / entry.filename, entry)) {
      continue;
    }
    const auto& digest = cache_digest(entry);
    if (digest) {
      auto cached = routines::safe_join(cache_base, cache_rel(*digest, entry.filename));
      if (cached && verify_mod_file(*cached, entry)) {
        continue;
      }
    }
    total += entry.size;
  }
  return total;
}

// Puts one verified copy of the entry into the cache, downloading it when needed.
std::expected<std::filesystem::path, std::string> cached_copy(const routines::HttpClient& client, const ModEntry& entry,
                                                              const std::filesystem::path& cache_base,
                                                              const ModsTransactionOptions& options) {
  const auto& digest = cache_digest(entry);
  if (!digest) {
    return std::unexpected(std::string("Missing mod digest"));
  }
  const auto rel = cache_rel(*digest, entry.filename);
  auto cached = routines::safe_join(cache_base, rel);
  if (!cached) {
    return std::unexpected(std::move(cached.error()));
  }
  if (verify_mod_file(*cached, entry)) {
    return std::move(*cached);
  }
  const auto folder = cached->parent_path();
  if (folder.empty()) {
    return std::unexpected(std::string("Missing mod cache directory"));
  }
  if (auto created = create_folders(folder); !created) {
    return std::unexpected(std::move(created.error()));
  }
  // Partial downloads of earlier runs that were killed, this process's own included.
  if (auto removed = remove_stale_downloads(folder, entry.filename); !removed) {
    return std::unexpected(std::move(removed.error()));
  }
  const auto temp = folder / ("." + entry.filename + "-" + pid_text() + ".tmp");
  if (auto downloaded = download_mod(client, temp, entry, options.core_api_origin); !downloaded) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    return std::unexpected(rel + " · " + downloaded.error());
  }
  if (auto renamed = rename_file(temp, *cached); !renamed) {
    return std::unexpected(std::move(renamed.error()));
  }
  return std::move(*cached);
}

std::expected<void, std::string> check_every_file_blocked(const ModManifest& manifest,
                                                          const std::filesystem::path& folder,
                                                          const PackPolicy& policy) {
  for (const auto& entry : manifest.files) {
    auto path = routines::safe_join(folder, entry.filename);
    if (!path) {
      return std::unexpected(std::move(path.error()));
    }
    if (auto checked = check_blocked_content(*path, policy.blocked_sha256); !checked) {
      return checked;
    }
  }
  return {};
}

// Extras may only be files the previous managed pack installed.
bool extras_are_previous_files(const std::vector<std::string>& extras, const std::optional<ModManifest>& receipt) {
  if (extras.empty()) {
    return true;
  }
  if (!receipt || receipt->files.empty()) {
    return false;
  }
  return std::ranges::all_of(extras, [&receipt](const std::string& name) {
    return std::ranges::any_of(receipt->files, [&name](const ModEntry& entry) { return entry.filename == name; });
  });
}

}  // namespace

std::expected<void, std::string> install_managed_pack(const std::filesystem::path& pack_root,
                                                      const ModManifest& manifest,
                                                      const std::optional<std::filesystem::path>& cache_root,
                                                      bool server_pack, const ModsTransactionOptions& options) {
  set_install_phase(verifying_phase, 1);
  if (auto settled = finish_mods_transaction(pack_root, options.clock); !settled) {
    return settled;
  }
  auto mods_path = routines::safe_join(pack_root, live_mods_rel);
  if (!mods_path) {
    return std::unexpected(std::move(mods_path.error()));
  }
  const auto receipt = load_pack_receipt(pack_root, server_pack, options.policy);
  auto verification = verify_pack_files(*mods_path, manifest.files);
  if (!verification) {
    return std::unexpected(std::move(verification.error()));
  }
  if (!extras_are_previous_files(verification->extras, receipt)) {
    return std::unexpected(std::string(unexpected_mod_files_text));
  }
  if (std::ranges::any_of(verification->states, [](const std::string& state) { return state == "blocked"; })) {
    return std::unexpected(std::string(unexpected_mod_files_text));
  }
  if (receipt) {
    for (const auto& entry : receipt->files) {
      if (is_folder_or_link(*mods_path / entry.filename)) {
        return std::unexpected(std::string("Dříve spravovaný mod není běžný soubor."));
      }
    }
    if (verification->all_verified && receipt->version == manifest.version) {
      if (server_pack) {
        if (auto checked = check_every_file_blocked(manifest, *mods_path, options.policy); !checked) {
          return checked;
        }
      }
      tick_install_progress();
      return {};
    }
  }

  auto transaction = routines::safe_join(pack_root, mods_transaction_rel);
  if (!transaction) {
    return std::unexpected(std::move(transaction.error()));
  }
  if (auto created = create_folder(*transaction); !created) {
    return created;
  }
  auto staging = routines::safe_join(*transaction, "ready");
  if (!staging) {
    return std::unexpected(std::move(staging.error()));
  }
  if (auto created = create_folder(*staging); !created) {
    return created;
  }
  auto updated = update_managed_pack(manifest, *mods_path, cache_root, pack_root, *staging, server_pack, *transaction,
                                     options);
  auto settled = finish_mods_transaction(pack_root, options.clock);
  if (!updated) {
    return updated;
  }
  if (!settled) {
    return settled;
  }
  set_install_phase("Instalace dokončena", 1);
  tick_install_progress();
  return {};
}

std::expected<void, std::string> update_managed_pack(const ModManifest& manifest,
                                                     const std::filesystem::path& mods_path,
                                                     const std::optional<std::filesystem::path>& cache_root,
                                                     const std::filesystem::path& pack_root,
                                                     const std::filesystem::path& staging_path, bool server_pack,
                                                     const std::filesystem::path& transaction_path,
                                                     const ModsTransactionOptions& options) {
  auto client = routines::HttpClient::create(options.client_options);
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  const auto& cache_base = cache_root ? *cache_root : pack_root;
  set_install_phase("Aktualizace herního balíčku", manifest.files.size());
  set_remaining_bytes(remaining_download_bytes(manifest, mods_path, cache_base));

  for (const auto& entry : manifest.files) {
    auto staged = routines::safe_join(staging_path, entry.filename);
    if (!staged) {
      return std::unexpected(std::move(staged.error()));
    }
    auto live = routines::safe_join(mods_path, entry.filename);
    if (!live) {
      return std::unexpected(std::move(live.error()));
    }
    if (verify_mod_file(*live, entry)) {
      if (auto copied = copy_mod_file(*live, *staged); !copied) {
        return copied;
      }
    } else {
      auto cached = cached_copy(*client, entry, cache_base, options);
      if (!cached) {
        return std::unexpected(std::move(cached.error()));
      }
      if (auto copied = copy_mod_file(*cached, *staged); !copied) {
        return copied;
      }
    }
    tick_install_progress();
  }

  if (server_pack) {
    if (auto checked = check_every_file_blocked(manifest, staging_path, options.policy); !checked) {
      return checked;
    }
  }
  auto verification = verify_pack_files(staging_path, manifest.files);
  if (!verification) {
    return std::unexpected(std::move(verification.error()));
  }
  if (!verification->all_verified) {
    return std::unexpected(std::string("Herní balíček nebyl ověřen"));
  }
  file_step("write receipt");
  if (auto written = write_file_atomic(staging_path, receipt_file_name, write_mod_manifest(manifest), options.clock);
      !written) {
    return written;
  }
  auto previous = routines::safe_join(transaction_path, "previous");
  if (!previous) {
    return std::unexpected(std::move(previous.error()));
  }
  if (path_exists(mods_path)) {
    if (auto moved = rename_folder(mods_path, *previous); !moved) {
      return moved;
    }
  }
  return rename_folder(staging_path, mods_path);
}

std::expected<void, std::string> finish_mods_transaction(const std::filesystem::path& pack_root,
                                                         const NanoClock& clock) {
  auto transaction = routines::safe_join(pack_root, mods_transaction_rel);
  if (!transaction) {
    return std::unexpected(std::move(transaction.error()));
  }
  if (!path_exists(*transaction)) {
    return {};
  }
  auto previous = routines::safe_join(*transaction, "previous");
  if (!previous) {
    return std::unexpected(std::move(previous.error()));
  }
  if (path_exists(*previous)) {
    auto mods_path = routines::safe_join(pack_root, live_mods_rel);
    if (!mods_path) {
      return std::unexpected(std::move(mods_path.error()));
    }
    if (path_exists(*mods_path)) {
      // The new folder is live: keep the old one as a backup.
      auto nanos = clock();
      if (!nanos) {
        return std::unexpected(std::move(nanos.error()));
      }
      auto backup = routines::safe_join(
          pack_root, std::string(mods_backups_rel) + "/" + pid_text() + "-" + std::to_string(*nanos));
      if (!backup) {
        return std::unexpected(std::move(backup.error()));
      }
      const auto parent = backup->parent_path();
      if (parent.empty()) {
        return std::unexpected(std::string("Chybí složka záloh"));
      }
      if (auto created = create_folders(parent); !created) {
        return created;
      }
      if (auto moved = rename_folder(*previous, *backup); !moved) {
        return moved;
      }
    } else if (auto restored = rename_folder(*previous, *mods_path); !restored) {
      return restored;
    }
  }
  return remove_tree(*transaction);
}

}  // namespace vesk::install
