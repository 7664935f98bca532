#pragma once
// The parallel part of download_all: up to twelve plain worker threads drain one
// pending list, each item taken once by an atomic index; the first item that fails
// (after its one retry) sets a stop flag so no new item starts. A worker whose fetch
// leaves a verified body in memory hands it to the commit queue and starts its next
// transfer at once, so twelve transfers stay busy while the committers flush and
// rename. At a failure the bodies still waiting for a committer are dropped; the transfers
// under way end and their bodies are written. Every started thread is joined before the call
// returns. Thread-safe to call; the hooks it is given must be safe to call from several
// threads.

#include <atomic>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "install/commit_queue.hpp"
#include "install/download_item.hpp"

namespace vesk::install {

inline constexpr std::size_t max_download_workers = 12;
inline constexpr std::string_view worker_fault_text = "Download worker stopped unexpectedly";

// What one worker ended with: success, the error of the item that stopped it, or a
// fault (it threw, or its thread could not be started) with the exception's text if any.
struct WorkerFault {
  std::string what;
};
using WorkerOutcome = std::variant<std::monostate, std::string, WorkerFault>;

// The collection rule, in start order: the last error wins; a fault ends the collection
// with worker_fault_text, followed by " · " and the exception's text when it had one.
[[nodiscard]] std::expected<void, std::string> collect_worker_outcomes(std::span<const WorkerOutcome> outcomes);

// Fetches one item (with its retry); called concurrently from the workers.
using ItemFetcher = std::function<std::expected<void, std::string>(const DownloadItem&)>;
// Fetches the item at that index of the pending list (with its retry); answers a body
// still to be written, or none when the item is already in place.
using StagedFetcher =
    std::function<std::expected<std::optional<StagedBody>, std::string>(const DownloadItem&, std::size_t index)>;
// Starts one thread; may throw (std::system_error) like std::thread does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

[[nodiscard]] std::thread start_plain_thread(std::function<void()> body);

// Shared by the workers of one call.
struct DownloadWorkState {
  std::span<const DownloadItem* const> pending;
  std::atomic<std::size_t> next_index{0};
  std::atomic<bool> stop{false};
  ItemFetcher fetch;     // either this,
  StagedFetcher staged;  // or this with its queue
  CommitQueue* commits = nullptr;
};

// One worker: takes items until the list is drained or the stop flag is set.
[[nodiscard]] std::expected<void, std::string> download_worker(DownloadWorkState& state, std::size_t worker = 0);

// Starts min(pending, 12) workers, collects their outcomes in start order, joins all.
[[nodiscard]] std::expected<void, std::string> run_download_workers(DownloadWorkState& state,
                                                                    const ThreadStarter& starter = start_plain_thread);

}  // namespace vesk::install
