#include "install/download_driver.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>

#include "hex_text.hpp"
#include "install/download_all.hpp"
#include "install/install_progress.hpp"
#include "support/failure_text.hpp"
#include "support/temp_tree.hpp"

using vesk::testing::failure_text;

namespace vesk::install {
namespace {

using vesk::testing::TempTree;

TEST(CollectWorkerOutcomes, Table) {
  struct Case {
    const char* name;
    std::vector<WorkerOutcome> outcomes;
    std::expected<void, std::string> expected;
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"all succeed", {std::monostate{}, std::monostate{}}, {}},
      {"one error", {std::monostate{}, std::string("a"), std::monostate{}}, std::unexpected(std::string("a"))},
      {"last error in start order wins",
       {std::string("first"), std::monostate{}, std::string("later")},
       std::unexpected(std::string("later"))},
      {"fault ends the collection",
       {std::string("a"), WorkerFault{}, std::string("b")},
       std::unexpected(std::string(worker_fault_text))},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collect_worker_outcomes(c.outcomes), c.expected) << c.name;
  }
}

std::vector<DownloadItem> items_of(std::size_t count, std::optional<std::uint64_t> size = 10) {
  std::vector<DownloadItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    items.push_back(
        DownloadItem{"f" + std::to_string(i), "https://x/" + std::to_string(i), std::string(40, '0'), size});
  }
  return items;
}

TEST(DownloadAllWith, EveryItemOnceAndProgressCounted) {
  TempTree tree;
  const auto items = items_of(30);
  std::mutex mutex;
  std::multiset<std::string> fetched;
  const ItemFetcher fetch = [&](const DownloadItem& item) -> std::expected<void, std::string> {
    std::lock_guard lock(mutex);
    fetched.insert(item.path);
    return {};
  };
  ASSERT_TRUE(download_all_with(tree.root(), "label", items, fetch, start_plain_thread));
  EXPECT_EQ(fetched.size(), 30u);
  EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()).size(), 30u);
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.phase, "label");
  EXPECT_EQ(progress.current, 30u);
  EXPECT_EQ(progress.total, 30u);
  EXPECT_EQ(progress.remaining_bytes, 0u);
}

TEST(DownloadAllWith, EmptyListStartsNoThread) {
  TempTree tree;
  std::size_t started = 0;
  const ThreadStarter counting = [&](std::function<void()> body) {
    ++started;
    return std::thread(std::move(body));
  };
  const ItemFetcher never = [](const DownloadItem&) -> std::expected<void, std::string> { return {}; };
  ASSERT_TRUE(download_all_with(tree.root(), "empty", {}, never, counting));
  EXPECT_EQ(started, 0u);
  EXPECT_EQ(install_progress_state().snapshot()->remaining_bytes, 0u);
}

TEST(DownloadAllWith, EverythingPresentStartsNoDownloadWorker) {
  TempTree tree;
  // Enough files that the check of the present ones runs on threads of its own.
  std::vector<DownloadItem> items;
  for (std::size_t i = 0; i < 40; ++i) {
    const std::string body = "body " + std::to_string(i);
    const std::string path = "d" + std::to_string(i % 3) + "/f" + std::to_string(i);
    tree.write(path, body);
    items.push_back(DownloadItem{path, "https://x/" + std::to_string(i), testing::sha1_hex(body), body.size()});
  }
  std::atomic<std::size_t> started{0};
  std::atomic<std::size_t> fetched{0};
  const ThreadStarter counting = [&](std::function<void()> body) {
    ++started;
    return std::thread(std::move(body));
  };
  const ItemFetcher fetch = [&](const DownloadItem&) -> std::expected<void, std::string> {
    ++fetched;
    return {};
  };
  ASSERT_TRUE(download_all_with(tree.root(), "present", items, fetch, counting));
  EXPECT_EQ(started.load(), 0u);
  EXPECT_EQ(fetched.load(), 0u);
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.current, 40u);
  EXPECT_EQ(progress.total, 40u);
  EXPECT_EQ(progress.remaining_bytes, 0u);

  // One damaged file among them: exactly that one is fetched, by one worker.
  tree.write("d1/f7", "damaged");
  ASSERT_TRUE(download_all_with(tree.root(), "one damaged", items, fetch, counting));
  EXPECT_EQ(started.load(), 1u);
  EXPECT_EQ(fetched.load(), 1u);
  EXPECT_EQ(install_progress_state().snapshot()->current, 40u);
}

TEST(DownloadAllWith, UnknownSizeLeavesRemainingAbsent) {
  TempTree tree;
  auto items = items_of(3);
  items[1].size.reset();
  std::optional<std::uint64_t> seen = 1;
  const ItemFetcher fetch = [&](const DownloadItem&) -> std::expected<void, std::string> { return {}; };
  ASSERT_TRUE(download_all_with(tree.root(), "p", items, fetch, start_plain_thread));
  seen = install_progress_state().snapshot()->remaining_bytes;
  EXPECT_FALSE(seen.has_value());
  EXPECT_EQ(install_progress_state().snapshot()->current, 3u);
}

TEST(DownloadAllWith, ThrowingWorkerIsAFault) {
  TempTree tree;
  const auto items = items_of(5);
  const ItemFetcher fetch = [](const DownloadItem& item) -> std::expected<void, std::string> {
    if (item.path == "f2") {
      throw std::runtime_error("boom");
    }
    return {};
  };
  EXPECT_EQ(failure_text(download_all_with(tree.root(), "p", items, fetch, start_plain_thread)),
            std::string(worker_fault_text) + " · boom");
}

TEST(DownloadAllWith, UnstartableThreadIsAFaultAndStartedOnesAreJoined) {
  TempTree tree;
  const auto items = items_of(20);
  std::atomic<std::size_t> finished{0};
  std::size_t started = 0;
  const ThreadStarter third_fails = [&](std::function<void()> body) {
    if (++started == 3) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::thread([body = std::move(body), &finished] {
      body();
      ++finished;
    });
  };
  const ItemFetcher fetch = [](const DownloadItem&) -> std::expected<void, std::string> { return {}; };
  EXPECT_EQ(failure_text(download_all_with(tree.root(), "p", items, fetch, third_fails)),
            std::string(worker_fault_text) + " · " +
                std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what());
  EXPECT_EQ(finished.load(), 2u);
}

TEST(DownloadAllWith, AfterAFailureNoNewItemStarts) {
  TempTree tree;
  const auto items = items_of(40);
  std::atomic<std::size_t> calls{0};
  const ItemFetcher fetch = [&](const DownloadItem& item) -> std::expected<void, std::string> {
    ++calls;
    if (item.path == "f0") {
      return std::unexpected(item.path + " · broken");
    }
    return {};
  };
  DownloadWorkState state;
  std::vector<const DownloadItem*> pending;
  for (const auto& item : items) {
    pending.push_back(&item);
  }
  state.pending = pending;
  state.fetch = fetch;
  EXPECT_EQ(failure_text(download_worker(state)), "f0 · broken");
  EXPECT_EQ(calls.load(), 1u);
  EXPECT_TRUE(state.stop.load());
  EXPECT_TRUE(download_worker(state));  // a stopped state hands out nothing more
  EXPECT_EQ(calls.load(), 1u);
}

}  // namespace
}  // namespace vesk::install
