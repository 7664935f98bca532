#include "install/download_driver.hpp"

#include <algorithm>
#include <memory>

#include "install/install_progress.hpp"

namespace vesk::install {

std::expected<void, std::string> collect_worker_outcomes(std::span<const WorkerOutcome> outcomes) {
  std::expected<void, std::string> result;
  for (const auto& outcome : outcomes) {
    if (std::holds_alternative<WorkerFault>(outcome)) {
      return std::unexpected(std::string(worker_fault_text));
    }
    if (const auto* error = std::get_if<std::string>(&outcome)) {
      result = std::unexpected(*error);
    }
  }
  return result;
}

std::thread start_plain_thread(std::function<void()> body) { return std::thread(std::move(body)); }

std::expected<void, std::string> download_worker(DownloadWorkState& state) {
  for (;;) {
    if (state.stop.load()) {
      return {};
    }
    const std::size_t index = state.next_index.fetch_add(1);
    if (index >= state.pending.size()) {
      return {};
    }
    const DownloadItem& item = *state.pending[index];
    if (auto fetched = state.fetch(item); !fetched) {
      state.stop.store(true);
      return fetched;
    }
    subtract_remaining_bytes(item.size);
    tick_install_progress();
  }
}

std::expected<void, std::string> run_download_workers(DownloadWorkState& state, const ThreadStarter& starter) {
  const std::size_t workers = std::min(state.pending.size(), max_download_workers);
  if (workers == 0) {
    return {};
  }
  // Each worker writes only its own slot; the slots are read after the joins.
  std::vector<WorkerOutcome> outcomes(workers);
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    WorkerOutcome* slot = &outcomes[i];
    try {
      threads.push_back(starter([&state, slot] {
        try {
          auto result = download_worker(state);
          *slot = result ? WorkerOutcome{} : WorkerOutcome{std::move(result.error())};
        } catch (...) {
          state.stop.store(true);
          *slot = WorkerFault{};
        }
      }));
    } catch (...) {
      // No thread for this slot: a fault of the run. Started workers still drain or stop.
      state.stop.store(true);
      *slot = WorkerFault{};
      outcomes.resize(i + 1);
      break;
    }
  }
  for (auto& thread : threads) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  return collect_worker_outcomes(outcomes);
}

}  // namespace vesk::install
