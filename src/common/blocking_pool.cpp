#include "common/blocking_pool.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vesk {

struct BlockingPool::State {
  struct Queued {
    std::uint64_t id;
    Step run;
    Step cancel;
  };

  explicit State(BlockingPoolOptions opts) : options(opts) {}

  BlockingPoolOptions options;
  mutable std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable all_exited;
  std::deque<Queued> queue;
  std::uint64_t next_id = 1;
  std::size_t live = 0;     // threads started and not yet retired
  std::size_t idle = 0;     // threads waiting for work
  std::size_t wakeups = 0;  // notifications handed to idle threads and not yet claimed
  bool stopping = false;
};

BlockingPool::BlockingPool(BlockingPoolOptions options) : state_(std::make_shared<State>(options)) {}

BlockingPool::~BlockingPool() {
  std::deque<State::Queued> dropped;
  {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    dropped.swap(state_->queue);
    state_->work_ready.notify_all();
  }
  for (auto& job : dropped) job.cancel(job.id);
  std::unique_lock lock(state_->mutex);
  state_->all_exited.wait(lock, [this] { return state_->live == 0; });
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard lock(state_->mutex);
  return state_->live;
}

std::string BlockingPool::panicked_text(std::uint64_t id, const std::exception_ptr& error) {
  std::string text = "task " + std::to_string(id) + " panicked";
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    text += " with message \"";
    text += thrown.what();
    text += "\"";
  } catch (...) {
  }
  return text;
}

std::string BlockingPool::cancelled_text(std::uint64_t id) { return "task " + std::to_string(id) + " was cancelled"; }

void BlockingPool::post(Step run, Step cancel) {
  std::unique_lock lock(state_->mutex);
  const std::uint64_t id = state_->next_id++;
  if (state_->stopping) {
    lock.unlock();
    cancel(id);
    return;
  }
  state_->queue.push_back(State::Queued{id, std::move(run), std::move(cancel)});
  if (state_->idle > state_->wakeups) {
    ++state_->wakeups;
    state_->work_ready.notify_one();
    return;
  }
  if (state_->live >= state_->options.max_threads) return;  // a busy thread takes it when free
  ++state_->live;
  try {
    std::thread(worker_loop, state_).detach();
  } catch (...) {
    // No thread could be made: the job waits for a running one, or is cancelled at shutdown.
    --state_->live;
    if (state_->live == 0) {
      auto job = std::move(state_->queue.back());
      state_->queue.pop_back();
      lock.unlock();
      job.cancel(job.id);
    }
  }
}

// Each worker keeps the state alive itself, so a retiring thread never touches freed memory.
void BlockingPool::worker_loop(std::shared_ptr<State> state) {
  std::unique_lock lock(state->mutex);
  while (true) {
    if (!state->queue.empty()) {
      auto job = std::move(state->queue.front());
      state->queue.pop_front();
      lock.unlock();
      job.run(job.id);  // never throws: the submitted wrapper catches everything
      job = {};         // the job's captures are released outside the lock
      lock.lock();
      continue;
    }
    if (state->stopping) break;
    ++state->idle;
    const bool woken = state->work_ready.wait_for(lock, state->options.idle_timeout,
                                                  [&] { return state->wakeups > 0 || state->stopping; });
    --state->idle;
    if (state->wakeups > 0) {
      --state->wakeups;
      continue;
    }
    if (!woken && state->queue.empty()) break;  // idle too long: retire
  }
  --state->live;
  if (state->live == 0) state->all_exited.notify_all();
}

BlockingPool& shared_blocking_pool() {
  static auto* pool = new BlockingPool();
  return *pool;
}

}  // namespace vesk
