#include "install/download_all.hpp"

#include <limits>
#include <optional>
#include <vector>

#include "install/install_progress.hpp"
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

std::expected<void, std::string> download_all_with(const std::filesystem::path& root, std::string_view label,
                                                   std::span<const DownloadItem> items, const ItemFetcher& fetch,
                                                   const ThreadStarter& starter, const DownloadLimits& limits) {
  set_install_phase(label, items.size());
  std::vector<const DownloadItem*> pending;
  std::size_t present = 0;
  for (const auto& item : items) {
    if (keep_unverified_item(root, item, limits)) {
      pending.push_back(&item);
    } else {
      ++present;
    }
  }
  for (std::size_t i = 0; i < present; ++i) {
    tick_install_progress();
  }
  set_remaining_bytes(pending_bytes(pending));
  DownloadWorkState state;
  state.pending = pending;
  state.fetch = fetch;
  return run_download_workers(state, starter);
}

std::expected<void, std::string> download_all(const routines::HttpClient& client, const std::filesystem::path& root,
                                              std::string_view label, std::span<const DownloadItem> items,
                                              const DownloadLimits& limits) {
  const ItemFetcher fetch = [&](const DownloadItem& item) { return download_with_retry(item, client, root, limits); };
  return download_all_with(root, label, items, fetch, start_plain_thread, limits);
}

}  // namespace vesk::install
