#pragma once
// A growable pool of threads for blocking work (disk, network, child processes, the credential
// store). A job that finds every thread busy gets a new one; a thread idle for `idle_timeout`
// retires. A job's completion is delivered exactly once: its value, or a failure text when it
// threw ("task N panicked with message \"...\"") or was dropped unrun at shutdown ("task N was
// cancelled"). Thread-safe: submit from any thread; completions run on a pool thread (or on the
// destroying thread for cancelled jobs).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace vesk {

struct BlockingPoolOptions {
  std::size_t max_threads = 512;
  std::chrono::milliseconds idle_timeout{10'000};
};

class BlockingPool {
 public:
  explicit BlockingPool(BlockingPoolOptions options = {});
  // Cancels the jobs still queued (their completions get the cancellation text) and waits for
  // the running ones to finish.
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Runs `job()` on a pool thread, then `done(std::expected<R, std::string>)` with its result.
  // `done` must not throw (what it throws is swallowed).
  template <class Job, class Done>
  void submit(Job job, Done done) {
    using Result = std::invoke_result_t<Job&>;
    using Outcome = std::expected<Result, std::string>;
    struct Shared {
      Job job;
      Done done;
    };
    auto shared = std::make_shared<Shared>(Shared{std::move(job), std::move(done)});
    post(
        [shared](std::uint64_t id) mutable {
          Outcome outcome = run_catching<Result>(shared->job, id);
          finish(shared->done, std::move(outcome));
        },
        [shared](std::uint64_t id) mutable { finish(shared->done, Outcome(std::unexpect, cancelled_text(id))); });
  }

  // Threads alive now (running or idle); for tests and diagnostics.
  [[nodiscard]] std::size_t thread_count() const;

  [[nodiscard]] static std::string panicked_text(std::uint64_t id, const std::exception_ptr& error);
  [[nodiscard]] static std::string cancelled_text(std::uint64_t id);

 private:
  using Step = std::function<void(std::uint64_t id)>;
  void post(Step run, Step cancel);

  template <class Result, class Job>
  static std::expected<Result, std::string> run_catching(Job& job, std::uint64_t id) {
    try {
      if constexpr (std::is_void_v<Result>) {
        job();
        return {};
      } else {
        return job();
      }
    } catch (...) {
      return std::unexpected(panicked_text(id, std::current_exception()));
    }
  }

  template <class Done, class Outcome>
  static void finish(Done& done, Outcome outcome) {
    try {
      done(std::move(outcome));
    } catch (...) {
      // A completion that throws has nowhere to report to; the thread must survive it.
    }
  }

  struct State;
  static void worker_loop(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

// The process-wide pool the command dispatcher hands blocking jobs to. Never destroyed, so a
// job still running at exit is not waited for.
[[nodiscard]] BlockingPool& shared_blocking_pool();

}  // namespace vesk
