#pragma once
// The parallel part of download_all: up to twelve plain worker threads drain one
// pending list, each item taken once by an atomic index; the first item that fails
// (after its one retry) sets a stop flag so no new item starts. Every started thread
// is joined before the call returns. Thread-safe to call; the hooks it is given must be
// safe to call from several threads.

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

#include "install/download_item.hpp"

namespace vesk::install {

inline constexpr std::size_t max_download_workers = 12;
inline constexpr std::string_view worker_fault_text = "Download worker stopped unexpectedly";

// What one worker ended with: success, the error of the item that stopped it, or a
// fault (it threw, or its thread could not be started).
struct WorkerFault {};
using WorkerOutcome = std::variant<std::monostate, std::string, WorkerFault>;

// The collection rule, in start order: the last error wins; a fault ends the collection.
[[nodiscard]] std::expected<void, std::string> collect_worker_outcomes(std::span<const WorkerOutcome> outcomes);

// Fetches one item (with its retry); called concurrently from the workers.
using ItemFetcher = std::function<std::expected<void, std::string>(const DownloadItem&)>;
// Starts one thread; may throw (std::system_error) like std::thread does.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

[[nodiscard]] std::thread start_plain_thread(std::function<void()> body);

// Shared by the workers of one call.
struct DownloadWorkState {
  std::span<const DownloadItem* const> pending;
  std::atomic<std::size_t> next_index{0};
  std::atomic<bool> stop{false};
  ItemFetcher fetch;
};

// One worker: takes items until the list is drained or the stop flag is set.
[[nodiscard]] std::expected<void, std::string> download_worker(DownloadWorkState& state);

// Starts min(pending, 12) workers, collects their outcomes in start order, joins all.
[[nodiscard]] std::expected<void, std::string> run_download_workers(DownloadWorkState& state,
                                                                    const ThreadStarter& starter = start_plain_thread);

}  // namespace vesk::install
