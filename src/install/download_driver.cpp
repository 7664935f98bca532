#include "install/download_driver.hpp"

#include <algorithm>
#include <exception>
#include <memory>

#include "install/install_progress.hpp"

namespace vesk::install {

std::expected<void, std::string> collect_worker_outcomes(std::span<const WorkerOutcome> outcomes) {
  std::expected<void, std::string> result;
  for (const auto& outcome : outcomes) {
    if (const auto* fault = std::get_if<WorkerFault>(&outcome)) {
      return std::unexpected(fault->what.empty() ? std::string(worker_fault_text)
                                                 : std::string(worker_fault_text) + " · " + fault->what);
    }
    if (const auto* error = std::get_if<std::string>(&outcome)) {
      result = std::unexpected(*error);
    }
  }
  return result;
}

namespace {

// The fault of the exception being handled, with its text when it is a std::exception.
WorkerFault current_fault() noexcept {
  try {
    try {
      throw;
    } catch (const std::exception& fault) {
      return WorkerFault{fault.what()};
    }
  } catch (...) {
    // Not a std::exception, or no memory for its text.
  }
  return WorkerFault{};
}

}  // namespace

std::thread start_plain_thread(std::function<void()> body) { return std::thread(std::move(body)); }

std::expected<void, std::string> download_worker(DownloadWorkState& state, std::size_t worker) {
  for (;;) {
    if (state.stop.load()) {
      return {};
    }
    const std::size_t index = state.next_index.fetch_add(1);
    if (index >= state.pending.size()) {
      return {};
    }
    const DownloadItem& item = *state.pending[index];
    if (state.staged) {
      auto fetched = state.staged(item, index);
      if (!fetched) {
        state.stop.store(true);
        if (state.commits != nullptr) {
          state.commits->drop_queued();
        }
        return std::unexpected(std::move(fetched.error()));
      }
      if (*fetched && state.commits != nullptr) {
        state.commits->push(CommitQueue::Job{worker, item.path, item.size, std::move(**fetched)});
        continue;  // counted once it is written
      }
    } else if (auto fetched = state.fetch(item); !fetched) {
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
  std::optional<CommitQueue> commits;
  if (state.staged) {
    commits.emplace(workers, state.stop);
    state.commits = &*commits;
  }
  std::vector<std::thread> threads;
  threads.reserve(workers);
  for (std::size_t i = 0; i < workers; ++i) {
    WorkerOutcome* slot = &outcomes[i];
    try {
      threads.push_back(starter([&state, slot, i] {
        try {
          auto result = download_worker(state, i);
          *slot = result ? WorkerOutcome{} : WorkerOutcome{std::move(result.error())};
        } catch (...) {
          state.stop.store(true);
          *slot = current_fault();
        }
      }));
    } catch (...) {
      // No thread for this slot: a fault of the run. Started workers still drain or stop.
      state.stop.store(true);
      *slot = current_fault();
      outcomes.resize(i + 1);
      break;
    }
  }
  for (auto& thread : threads) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  if (commits) {
    // A worker's own failure stands; otherwise the first failed write of its items.
    const auto written = commits->finish();
    state.commits = nullptr;
    for (std::size_t i = 0; i < outcomes.size() && i < written.size(); ++i) {
      if (std::holds_alternative<CommitFault>(written[i])) {
        outcomes[i] = WorkerFault{};
      } else if (const auto* error = std::get_if<std::string>(&written[i]);
                 error != nullptr && std::holds_alternative<std::monostate>(outcomes[i])) {
        outcomes[i] = *error;
      }
    }
  }
  return collect_worker_outcomes(outcomes);
}

}  // namespace vesk::install
