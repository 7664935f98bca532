#include "install/commit_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "install/install_progress.hpp"

namespace vesk::install {
namespace {

// A body whose writes fail `failures` times before one succeeds; counts the writes.
StagedBody body_failing(int failures, std::shared_ptr<std::atomic<int>> writes) {
  return StagedBody{10, [failures, writes](bool again) -> std::expected<void, std::string> {
                      const int n = writes->fetch_add(1);
                      if (n == 1 && !again) {
                        return std::unexpected(std::string("second write not marked again"));
                      }
                      if (n < failures) {
                        return std::unexpected("disk full " + std::to_string(n));
                      }
                      return {};
                    }};
}

TEST(CommitQueue, EachBodyGetsOneRetryAndAFailureIsChargedToItsWorker) {
  struct Case {
    const char* name;
    int failures;
    int writes;
    CommitOutcome outcome;
    bool stopped;
    std::uint64_t ticks;
  };
  const Case cases[] = {
      {"written at once", 0, 1, std::monostate{}, false, 1},
      {"second write succeeds", 1, 2, std::monostate{}, false, 1},
      {"both writes fail", 2, 2, std::string("lib/a.jar · disk full 1"), true, 0},
  };
  for (const std::size_t threads : {std::size_t{0}, std::size_t{3}}) {  // on the caller's thread, and committers
    for (const auto& c : cases) {
      set_install_phase("commit", 1);
      set_remaining_bytes(10);
      std::atomic<bool> stop{false};
      auto writes = std::make_shared<std::atomic<int>>(0);
      CommitQueue queue(2, stop, threads);
      queue.push(CommitQueue::Job{1, "lib/a.jar", 10, body_failing(c.failures, writes)});
      const auto outcomes = queue.finish();
      ASSERT_EQ(outcomes.size(), 2u) << c.name;
      EXPECT_TRUE(std::holds_alternative<std::monostate>(outcomes[0])) << c.name;
      EXPECT_EQ(outcomes[1], c.outcome) << c.name << " with " << threads << " committers";
      EXPECT_EQ(writes->load(), c.writes) << c.name;
      EXPECT_EQ(stop.load(), c.stopped) << c.name;
      const auto progress = *install_progress_state().snapshot();
      EXPECT_EQ(progress.current, c.ticks) << c.name;
      EXPECT_EQ(progress.remaining_bytes, c.ticks == 1 ? 0u : 10u) << c.name;
    }
  }
}

TEST(CommitQueue, ThrowingWriteIsAFaultAndEveryQueuedBodyIsWrittenBeforeFinish) {
  set_install_phase("commit", 41);
  std::atomic<bool> stop{false};
  auto writes = std::make_shared<std::atomic<int>>(0);
  CommitQueue queue(1, stop, 4, 64);  // a small byte budget makes pushers wait for room
  const StagedBody counted{16, [writes](bool) -> std::expected<void, std::string> {
                             writes->fetch_add(1);
                             return {};
                           }};
  for (int i = 0; i < 40; ++i) {
    queue.push(CommitQueue::Job{0, "f" + std::to_string(i), std::nullopt, counted});
  }
  queue.push(CommitQueue::Job{0, "boom", std::nullopt, StagedBody{1, [](bool) -> std::expected<void, std::string> {
                                                                    throw std::runtime_error("boom");
                                                                  }}});
  const auto outcomes = queue.finish();
  EXPECT_EQ(writes->load(), 40);
  EXPECT_TRUE(std::holds_alternative<CommitFault>(outcomes[0]));
  EXPECT_TRUE(stop.load());
  EXPECT_EQ(install_progress_state().snapshot()->current, 40u);
}

}  // namespace
}  // namespace vesk::install
