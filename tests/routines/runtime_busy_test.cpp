#include "routines/runtime_busy.hpp"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace vesk::routines {
namespace {

namespace fs = std::filesystem;

TEST(RuntimeBusy, OnlyOneOfManyRacingThreadsHoldsTheFlagAtATime) {
  ASSERT_EQ(runtime_busy_flag().load(), 0);
  constexpr int threads = 16;
  constexpr int rounds = 2000;
  std::atomic<int> holders{0};
  std::atomic<int> most_holders{0};
  std::atomic<int> takes{0};
  std::atomic<bool> go{false};
  std::vector<std::thread> racers;
  for (int t = 0; t < threads; ++t) {
    racers.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < rounds; ++i) {
        auto guard = RuntimeGuard::try_take();
        if (!guard) continue;
        const int now = ++holders;
        int seen = most_holders.load();
        while (now > seen && !most_holders.compare_exchange_weak(seen, now)) {
        }
        ++takes;
        --holders;
      }  // the guard frees the flag here
    });
  }
  go.store(true);
  for (auto& racer : racers) racer.join();
  EXPECT_EQ(most_holders.load(), 1);
  EXPECT_GT(takes.load(), 0);
  EXPECT_EQ(runtime_busy_flag().load(), 0);
}

TEST(RuntimeBusy, FailedTakeChangesNothing) {
  auto owner = RuntimeGuard::try_take();
  ASSERT_TRUE(owner.has_value());
  EXPECT_FALSE(RuntimeGuard::try_take().has_value());
  EXPECT_EQ(take_runtime_with_lock("/nonexistent-root", "Instalace již probíhá"),
            std::unexpected(std::string("Instalace již probíhá")));
  EXPECT_TRUE(owner->holds_flag());
  EXPECT_EQ(runtime_busy_flag().load(), 1);
  RuntimeGuard moved = std::move(*owner);
  owner.reset();  // a moved-from guard owns nothing
  EXPECT_EQ(runtime_busy_flag().load(), 1);
  moved.release();
  EXPECT_EQ(runtime_busy_flag().load(), 0);
  moved.release();  // twice is harmless
  EXPECT_EQ(runtime_busy_flag().load(), 0);
}

TEST(RuntimeBusy, GuardReleasesTheLockBeforeTheFlag) {
  std::string pattern = (fs::temp_directory_path() / "vesk-busy-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path root = fs::path(pattern) / "root";
  {
    auto guard = take_runtime_with_lock(root, "busy");
    ASSERT_TRUE(guard.has_value()) << guard.error();
    EXPECT_TRUE(guard->holds_lock());
  }
  // Whoever takes the flag next must find the lock free as well.
  auto next = take_runtime_with_lock(root, "busy");
  EXPECT_TRUE(next.has_value());
  next = std::unexpected(std::string("done"));
  EXPECT_EQ(runtime_busy_flag().load(), 0);
  fs::remove_all(pattern);
}

}  // namespace
}  // namespace vesk::routines
