#include "common/blocking_pool.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using namespace std::chrono_literals;

TEST(BlockingPool, DeliversValuesAndFailureTextsOnce) {
  BlockingPool pool;
  struct Case {
    const char* name;
    std::function<int()> job;
    std::expected<int, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"value", [] { return 7; }, 7},
      {"std exception", []() -> int { throw std::runtime_error("boom"); },
       std::unexpected(std::string("panicked with message \"boom\""))},
      {"other exception", []() -> int { throw 42; }, std::unexpected(std::string("panicked"))},
  };
  for (const auto& c : cases) {
    std::promise<std::expected<int, std::string>> answer;
    auto future = answer.get_future();
    std::atomic<int> calls{0};
    pool.submit(c.job, [&](std::expected<int, std::string> outcome) {
      ++calls;
      answer.set_value(std::move(outcome));
    });
    auto outcome = future.get();
    if (c.expected) {
      EXPECT_EQ(outcome, c.expected) << c.name;
    } else {
      ASSERT_FALSE(outcome.has_value()) << c.name;
      EXPECT_TRUE(outcome.error().starts_with("task ")) << c.name << ": " << outcome.error();
      EXPECT_TRUE(outcome.error().ends_with(c.expected.error())) << c.name << ": " << outcome.error();
    }
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(calls.load(), 1) << c.name;
  }
}

TEST(BlockingPool, GrowsWhenEveryThreadIsBusy) {
  BlockingPool pool;
  constexpr int jobs = 8;
  std::mutex mutex;
  std::condition_variable all_started;
  int started = 0;
  bool release = false;
  std::atomic<int> done{0};
  for (int i = 0; i < jobs; ++i) {
    pool.submit(
        [&] {
          std::unique_lock lock(mutex);
          ++started;
          all_started.notify_all();
          // Every job waits for the others: this only ends if they all run at the same time.
          all_started.wait(lock, [&] { return release || started == jobs; });
          release = true;
          all_started.notify_all();
        },
        [&](std::expected<void, std::string> outcome) {
          EXPECT_TRUE(outcome.has_value());
          ++done;
        });
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(all_started.wait_for(lock, 10s, [&] { return started == jobs; }));
  lock.unlock();
  while (done.load() < jobs) std::this_thread::sleep_for(1ms);
  EXPECT_GE(pool.thread_count(), static_cast<std::size_t>(jobs));
}

TEST(BlockingPool, IdleThreadsRetireAndNewOnesStart) {
  BlockingPool pool(BlockingPoolOptions{.max_threads = 4, .idle_timeout = 20ms});
  std::promise<void> first;
  pool.submit([] { return 1; }, [&](std::expected<int, std::string>) { first.set_value(); });
  first.get_future().get();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (pool.thread_count() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(pool.thread_count(), 0u);

  std::promise<int> second;
  pool.submit([] { return 2; }, [&](std::expected<int, std::string> outcome) { second.set_value(*outcome); });
  EXPECT_EQ(second.get_future().get(), 2);
}

TEST(BlockingPool, QueuedJobsBeyondTheLimitRunLaterAndShutdownCancelsTheRest) {
  std::atomic<int> values{0};
  std::atomic<int> cancelled{0};
  std::promise<void> blocker_started;
  std::promise<void> unblock;
  auto unblocked = unblock.get_future().share();
  {
    BlockingPool pool(BlockingPoolOptions{.max_threads = 1, .idle_timeout = 1s});
    pool.submit(
        [&] {
          blocker_started.set_value();
          unblocked.wait();
        },
        [&](std::expected<void, std::string> outcome) { EXPECT_TRUE(outcome.has_value()); });
    blocker_started.get_future().get();
    for (int i = 0; i < 3; ++i) {
      pool.submit([] { return 0; },
                  [&](std::expected<int, std::string> outcome) {
                    if (outcome) {
                      ++values;
                    } else {
                      EXPECT_TRUE(outcome.error().ends_with("was cancelled")) << outcome.error();
                      ++cancelled;
                    }
                  });
    }
    EXPECT_EQ(pool.thread_count(), 1u);
    std::thread releaser([&] {
      std::this_thread::sleep_for(20ms);
      unblock.set_value();
    });
    releaser.detach();
    // The destructor cancels what is still queued and waits for the running job.
  }
  EXPECT_EQ(values.load() + cancelled.load(), 3);
}

}  // namespace
}  // namespace vesk
