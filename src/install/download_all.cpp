#include "install/download_all.hpp"

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "install/install_progress.hpp"
#include "install/parallel_digest.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

// The sum of the pending sizes when every one is known and it fits 64 bits.
std::optional<std::uint64_t> pending_bytes(std::span<const DownloadItem* const> pending) {
  std::uint64_t sum = 0;
  for (const auto* item : pending) {
    if (!item->size || *item->size > std::numeric_limits<std::uint64_t>::max() - sum) {
      return std::nullopt;
    }
    sum += *item->size;
  }
  return sum;
}

}  // namespace

bool keep_unverified_item(const std::filesystem::path& root, const DownloadItem& item, const DownloadLimits& limits) {
  const auto target = routines::safe_join(root, item.path);
  if (!target) {
    return true;
  }
  return !file_matches_digest(*target, item.digest, item.size, limits.max_file_bytes);
}

std::expected<void, std::string> download_with_retry(const DownloadItem& item, const routines::HttpClient& client,
                                                     const std::filesystem::path& root, const DownloadLimits& limits) {
  if (download_file(client, root, item.path, item.url, item.digest, item.size, limits)) {
    return {};
  }
  auto second = download_file(client, root, item.path, item.url, item.digest, item.size, limits);
  if (!second) {
    return std::unexpected(item.path + " · " + second.error());
  }
  return {};
}

namespace {

// The items that still need downloading, in input order, with their joined targets
// (a refused path keeps its refusal, which its download then reports). The present
// files are hashed on up to twelve threads; those threads are not download workers.
struct PendingItems {
  std::vector<const DownloadItem*> items;
  std::vector<std::expected<std::filesystem::path, std::string>> targets;
  std::size_t present = 0;
};

PendingItems find_pending(const std::filesystem::path& root, std::span<const DownloadItem> items,
                          const DownloadLimits& limits) {
  std::vector<std::expected<std::filesystem::path, std::string>> targets(items.size(), std::unexpected(std::string()));
  std::vector<unsigned char> present(items.size(), 0);  // bytes: each thread writes only its own
  for_each_index_in_parallel(items.size(), [&](std::size_t i) {
    try {
      targets[i] = routines::safe_join(root, items[i].path);
      present[i] = targets[i] &&
                   file_matches_digest(*targets[i], items[i].digest, items[i].size, limits.max_file_bytes);
    } catch (...) {
      // Out of memory: not proven present, and its download fails as a worker fault would.
      targets[i] = std::unexpected(std::string(worker_fault_text));
      present[i] = 0;
    }
  });
  PendingItems pending;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (present[i] != 0) {
      ++pending.present;
    } else {
      pending.items.push_back(&items[i]);
      pending.targets.push_back(std::move(targets[i]));
    }
  }
  return pending;
}

// Ticks the present items, sets the remaining bytes and runs the workers.
std::expected<void, std::string> drive(const PendingItems& pending, DownloadWorkState& state,
                                       const ThreadStarter& starter) {
  for (std::size_t i = 0; i < pending.present; ++i) {
    tick_install_progress();
  }
  set_remaining_bytes(pending_bytes(pending.items));
  state.pending = pending.items;
  return run_download_workers(state, starter);
}

// One attempt at a pending item: a small body, when the batch's budget has room for it, comes
// back in memory for the committers; any other streams through a temporary file on the
// worker's own thread.
std::expected<std::optional<StagedBody>, std::string> stage_once(
    const routines::HttpClient& client, const DownloadItem& item,
    const std::expected<std::filesystem::path, std::string>& target, const DownloadLimits& limits, FolderCache& folders,
    BodyBudget& budget) {
  // The order of download_file: the digest text and size first, then the path.
  if (!is_file_digest_text(item.digest) || (item.size && *item.size > limits.max_file_bytes)) {
    return std::unexpected(std::string("Neplatná velikost nebo hash"));
  }
  if (!target) {
    return std::unexpected(target.error());
  }
  std::optional<BodyBuffer> room = item.size && *item.size <= max_staged_body_bytes ? budget.try_take(*item.size)
                                                                                    : std::nullopt;
  if (room) {
    auto body = std::make_shared<BodyBuffer>(std::move(*room));
    if (auto fetched = fetch_verified_body(client, item.path, item.url, item.digest, item.size, *body, limits);
        !fetched) {
      return std::unexpected(std::move(fetched.error()));
    }
    const std::uint64_t bytes = body->capacity();
    const std::filesystem::path& destination = *target;
    return StagedBody{bytes, [body, destination, &folders, &limits](bool again) {
                        if (again) {
                          folders.forget(destination.parent_path());
                        }
                        if (limits.before_write) {
                          limits.before_write();
                        }
                        return commit_verified_body(destination, body->bytes(), folders, limits.clock);
                      }};
  }
  if (auto done = download_to_target(client, *target, item.path, item.url, item.digest, item.size, limits, &folders);
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  return std::optional<StagedBody>{};
}

}  // namespace

std::expected<void, std::string> download_all_with(const std::filesystem::path& root, std::string_view label,
                                                   std::span<const DownloadItem> items, const ItemFetcher& fetch,
                                                   const ThreadStarter& starter, const DownloadLimits& limits) {
  set_install_phase(label, items.size());
  const PendingItems pending = find_pending(root, items, limits);
  DownloadWorkState state;
  state.fetch = fetch;
  return drive(pending, state, starter);
}

std::expected<void, std::string> download_all(const routines::HttpClient& client, const std::filesystem::path& root,
                                              std::string_view label, std::span<const DownloadItem> items,
                                              const DownloadLimits& limits) {
  set_install_phase(label, items.size());
  const PendingItems pending = find_pending(root, items, limits);
  FolderCache folders;
  BodyBudget budget(limits.body_memory_bytes);
  DownloadWorkState state;
  // The pre-check above already joined each target and found it missing or wrong, so a
  // fetch neither joins nor hashes it again; the retry is the same attempt once more.
  state.staged = [&](const DownloadItem& item,
                     std::size_t index) -> std::expected<std::optional<StagedBody>, std::string> {
    const auto& target = pending.targets[index];
    if (auto first = stage_once(client, item, target, limits, folders, budget)) {
      return first;
    }
    auto second = stage_once(client, item, target, limits, folders, budget);
    if (!second) {
      return std::unexpected(item.path + " · " + second.error());
    }
    return second;
  };
  return drive(pending, state, start_plain_thread);
}

}  // namespace vesk::install
