// Verified downloads and the parallel driver against the loopback TLS server.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "install/download_all.hpp"
#include "install/download_file.hpp"
#include "install/install_progress.hpp"
#include "support/failure_text.hpp"
#include "world_test.hpp"

using vesk::testing::failure_text;

namespace vesk::install {
namespace {

using testing::ascii_upper;
using testing::FixtureUniverse;
using testing::sha1_hex;
using testing::sha256_hex;
using vesk::testing::ServerRequest;
using vesk::testing::ServerResponse;
using vesk::testing::TempTree;

constexpr const char* host = "piston-data.mojang.com";

std::string url_of(const std::string& path) { return std::string("https://") + host + path; }

ServerResponse body_response(std::string body) {
  ServerResponse response;
  response.body = std::move(body);
  return response;
}

class DownloadTest : public testing::WorldTest {
 protected:
  DownloadTest() : WorldTest(testing::UniverseScale::without_assets()) {}
};

TEST_F(DownloadTest, FailuresGiveTheirTextKeepTheOldTargetAndLeaveNoTemporary) {
  const std::string good = "0123456789";
  struct Case {
    const char* name;
    ServerResponse response;
    std::optional<std::uint64_t> size;
    std::string error;  // exact text, or "" for the HTTP client's own transfer text
  };
  ServerResponse truncated = body_response(good);
  truncated.close_after_bytes = 4;
  ServerResponse longer = body_response(good + "x");
  Case cases[] = {
      {"one byte more than the size", longer, good.size(), "Stažený soubor je příliš velký"},
      {"short but complete body", body_response(good.substr(0, 9)), good.size(),
       "Nesouhlasí integrita souboru lib/f.bin"},
      {"wrong bytes of the right size", body_response("9876543210"), good.size(),
       "Nesouhlasí integrita souboru lib/f.bin"},
      {"not found", ServerResponse::text(404, "no"), good.size(),
       "HTTP status client error (404 Not Found) for url (" + url_of("/case") + ")"},
      {"truncated body", truncated, good.size(), ""},
  };
  for (auto& c : cases) {
    tree_.write("lib/f.bin", "old content");
    world().server().route("/case", [response = c.response](const ServerRequest&) { return response; });
    const auto result = download_file(world().client(), tree_.root(), "lib/f.bin", url_of("/case"), sha1_hex(good),
                                      c.size);
    ASSERT_FALSE(result) << c.name;
    if (c.error.empty()) {
      EXPECT_FALSE(result.error().empty()) << c.name;
    } else {
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
    EXPECT_EQ(TempTree::read(tree_.root() / "lib/f.bin"), "old content") << c.name;
    EXPECT_EQ(tree_.count_with_prefix(tree_.root(), ".poltaru-part-"), 0u) << c.name;
  }
}

TEST_F(DownloadTest, StalledBodyEndsAtTheIdleLimitAndCleansUp) {
  routines::HttpClientOptions options;
  options.idle_limit = std::chrono::milliseconds(300);
  auto client = world().make_client(options);
  ASSERT_TRUE(client) << client.error();
  const std::string body(64 * 1024, 's');
  ServerResponse stalled = body_response(body);
  stalled.stall_after_bytes = 1000;
  stalled.stall_for = std::chrono::milliseconds(5000);
  world().server().route("/stall", [stalled](const ServerRequest&) { return stalled; });
  tree_.write("s.bin", "old");
  const auto result = download_file(*client, tree_.root(), "s.bin", url_of("/stall"), sha1_hex(body), body.size());
  ASSERT_FALSE(result);
  EXPECT_FALSE(result.error().empty());
  EXPECT_EQ(TempTree::read(tree_.root() / "s.bin"), "old");
  EXPECT_EQ(tree_.count_with_prefix(tree_.root(), ".poltaru-part-"), 0u);
}

TEST_F(DownloadTest, SuccessReplacesTheTargetAndCountsBytes) {
  const std::string body = "fresh bytes";
  world().server().route("/ok", [body](const ServerRequest&) { return body_response(body); });
  tree_.write("a/b.bin", "stale");
  const auto before = install_progress_state().snapshot()->downloaded_bytes;
  const auto result = download_file(world().client(), tree_.root(), "a/b.bin", url_of("/ok"),
                                    ascii_upper(sha256_hex(body)), body.size());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, tree_.root() / "a" / "b.bin");
  EXPECT_EQ(TempTree::read(*result), body);
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.downloaded_bytes - before, body.size());
  EXPECT_EQ(progress.file_name, "a/b.bin");
  EXPECT_EQ(tree_.count_with_prefix(tree_.root(), ".poltaru-part-"), 0u);
}

TEST_F(DownloadTest, PresentFileIsReturnedWithoutRequestOrProgress) {
  tree_.write("x.bin", "have it");
  set_install_file_name("untouched");
  const auto before = *install_progress_state().snapshot();
  world().server().clear_log();
  ASSERT_TRUE(download_file(world().client(), tree_.root(), "x.bin", url_of("/never"), sha1_hex("have it"), 7));
  EXPECT_EQ(world().server().request_count(), 0u);
  const auto after = *install_progress_state().snapshot();
  EXPECT_EQ(after.file_name, "untouched");
  EXPECT_EQ(after.downloaded_bytes, before.downloaded_bytes);
}

TEST_F(DownloadTest, ChecksBeforeAnyRequest) {
  world().server().clear_log();
  const std::string sha = sha1_hex("x");
  struct Case {
    const char* name;
    std::string rel;
    std::string url;
    std::string digest;
    std::optional<std::uint64_t> size;
    std::string error;
  };
  const Case cases[] = {
      {"41 digits", "f", url_of("/x"), sha + "0", std::nullopt, "Neplatná velikost nebo hash"},
      {"a g in the digest", "f", url_of("/x"), std::string(39, '0') + "g", std::nullopt, "Neplatná velikost nebo hash"},
      {"size above 1 GiB", "f", url_of("/x"), sha, 1073741825, "Neplatná velikost nebo hash"},
      {"refused path", "../f", url_of("/x"), sha, std::nullopt, "Nepovolená cesta"},
      {"host not allowed", "f", "https://evil.example/x", sha, std::nullopt, "Nepovolený zdroj souboru"},
      {"plain http", "f", "http://piston-data.mojang.com/x", sha, std::nullopt, "Nepovolený zdroj souboru"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_text(download_file(world().client(), tree_.root(), c.rel, c.url, c.digest, c.size)), c.error)
        << c.name;
  }
  EXPECT_EQ(world().server().request_count(), 0u);
  // Exactly 1 GiB passes the check and reaches the server.
  const auto at_cap = download_file(world().client(), tree_.root(), "f", url_of("/absent"), sha, 1073741824);
  EXPECT_NE(failure_text(at_cap).find("404"), std::string::npos) << at_cap.error();
  EXPECT_EQ(world().server().request_count(), 1u);
}

TEST_F(DownloadTest, DescriptorWithoutAnUnsignedSizeIsRefusedBeforeAnyRequest) {
  using nlohmann::json;
  world().server().clear_log();
  const std::string url = url_of("/x");
  const std::string sha = sha1_hex("x");
  struct Case {
    const char* name;
    json entry;
    std::string error;
  };
  const Case cases[] = {
      {"no url", json{{"sha1", sha}, {"size", 1}}, "Chybí metadata: url"},
      {"no sha1", json{{"url", url}, {"size", 1}}, "Chybí metadata: sha1"},
      {"size as text", json{{"url", url}, {"sha1", sha}, {"size", "12"}}, "Chybí velikost"},
      {"size as fraction", json::parse(R"({"url":"https://piston-data.mojang.com/x","sha1":"s","size":12.0})"),
       "Chybí velikost"},
      {"no size", json{{"url", url}, {"sha1", sha}}, "Chybí velikost"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failure_text(download_from_descriptor(world().client(), tree_.root(), "f", c.entry)), c.error) << c.name;
  }
  EXPECT_EQ(world().server().request_count(), 0u);
}

TEST_F(DownloadTest, CapWithoutSizeAcceptsExactlyTheLimit) {
  const DownloadLimits limits{.max_file_bytes = 1000};
  const std::string exact(1000, 'a');
  const std::string over(1001, 'a');
  world().server().route("/exact", [exact](const ServerRequest&) { return body_response(exact); });
  world().server().route("/over", [over](const ServerRequest&) { return body_response(over); });
  EXPECT_TRUE(
      download_file(world().client(), tree_.root(), "e", url_of("/exact"), sha1_hex(exact), std::nullopt, limits));
  EXPECT_EQ(failure_text(download_file(world().client(), tree_.root(), "o", url_of("/over"), sha1_hex(over),
                                       std::nullopt, limits)),
            "Stažený soubor je příliš velký");
  EXPECT_FALSE(std::filesystem::exists(tree_.root() / "o"));
}

std::vector<DownloadItem> served_items(FixtureUniverse& world, std::size_t count, const std::string& prefix) {
  std::vector<DownloadItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string body = prefix + std::to_string(i);
    const std::string path = "/" + prefix + "/" + std::to_string(i);
    world.add_file(host, path, body);
    items.push_back(DownloadItem{prefix + "/" + std::to_string(i), url_of(path), sha1_hex(body), body.size()});
  }
  return items;
}

TEST_F(DownloadTest, PeakConcurrencyIsTwelveWithThirteenPending) {
  const auto items = served_items(world(), 13, "p");
  auto gate = std::make_shared<vesk::testing::RequestGate>(12);
  auto arrivals = std::make_shared<std::atomic<std::size_t>>(0);
  for (const auto& item : items) {
    const std::string body = item.path.substr(0, 1) + item.path.substr(2);
    world().server().route("/" + item.path, [gate, arrivals, body](const ServerRequest&) {
      if (arrivals->fetch_add(1) < 12) {
        gate->arrive_and_wait();
      }
      return body_response(body);
    });
  }
  ASSERT_TRUE(download_all(world().client(), tree_.root(), "batch", items));
  EXPECT_EQ(world().server().peak_concurrent(), 12u);
  EXPECT_EQ(arrivals->load(), 13u);
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.current, 13u);
  EXPECT_EQ(progress.remaining_bytes, 0u);
  // The twelve workers ran on distinct connections at once.
  std::set<std::thread::id> threads;
  for (const auto& request : world().server().log()) {
    threads.insert(request.thread);
  }
  EXPECT_GE(threads.size(), 12u);
}

TEST_F(DownloadTest, FailOnceThenSucceedKeepsTheFailedBytes) {
  const std::string body(1000, 'z');
  ServerResponse cut = body_response(body);
  cut.close_after_bytes = 400;
  world().server().route(
      "/flaky", vesk::testing::fail_first(1, cut, [body](const ServerRequest&) { return body_response(body); }));
  const std::vector<DownloadItem> items = {DownloadItem{"flaky.bin", url_of("/flaky"), sha1_hex(body), body.size()}};
  reset_downloaded_bytes();
  ASSERT_TRUE(download_all(world().client(), tree_.root(), "flaky", items));
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.current, 1u);
  EXPECT_EQ(progress.downloaded_bytes, 1400u);
  EXPECT_EQ(world().server().request_count(), 2u);
}

TEST_F(DownloadTest, AfterAFailureNoNewItemStartsAndNothingIsInFlight) {
  auto items = served_items(world(), 40, "s");
  items[0].url = url_of("/missing");
  // Items 1-11 hold until the failing item has been asked for twice, then a little more,
  // so the stop flag is up before any worker looks for its next item.
  auto failures = std::make_shared<std::atomic<int>>(0);
  world().server().route("/missing", [failures](const ServerRequest&) {
    failures->fetch_add(1);
    return ServerResponse::text(404, "gone");
  });
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string body = "s" + std::to_string(i);
    world().server().route("/s/" + std::to_string(i), [failures, body, this](const ServerRequest&) {
      for (int spin = 0; spin < 1000 && failures->load() < 2; ++spin) {
        world().server().sleep_unless_stopped(std::chrono::milliseconds(5));
      }
      world().server().sleep_unless_stopped(std::chrono::milliseconds(300));
      return body_response(body);
    });
  }
  const auto result = download_all(world().client(), tree_.root(), "stopping", items);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "s/0 · HTTP status client error (404 Not Found) for url (" + url_of("/missing") + ")");
  EXPECT_EQ(world().server().in_flight(), 0u);
  EXPECT_EQ(world().server().request_count(), 13u);  // item 0 twice, items 1-11 once
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.current, 11u);
  EXPECT_LT(progress.current, progress.total);
  EXPECT_EQ(tree_.count_with_prefix(tree_.root(), ".poltaru-part-"), 0u);
}

TEST_F(DownloadTest, PresentItemsAreTickedAndRefusedPathsStayPending) {
  auto items = served_items(world(), 3, "t");
  tree_.write("t/0", "t0");
  tree_.write("t/1", "t1");
  items.push_back(DownloadItem{"../escape", url_of("/t/2"), sha1_hex("t2"), 2});
  world().server().clear_log();
  const auto result = download_all(world().client(), tree_.root(), "mixed", items);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "../escape · Nepovolená cesta");
  EXPECT_EQ(world().server().request_count(), 1u);  // t/2 only
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.total, 4u);
  EXPECT_EQ(progress.current, 3u);
}

// Items of `bytes` bytes each, served from the data host below "/{prefix}/".
std::vector<DownloadItem> served_bodies(FixtureUniverse& world, std::size_t count, std::size_t bytes,
                                        const std::string& prefix) {
  std::vector<DownloadItem> items;
  for (std::size_t i = 0; i < count; ++i) {
    std::string body(bytes, static_cast<char>('a' + i % 26));
    body.replace(0, std::min(bytes, std::to_string(i).size()), std::to_string(i));
    const std::string path = "/" + prefix + "/" + std::to_string(i);
    items.push_back(DownloadItem{prefix + "/" + std::to_string(i), url_of(path), sha1_hex(body), body.size()});
    world.add_file(host, path, std::move(body));
  }
  return items;
}

// Holds every write at the disk until `parties` have arrived, then runs `all_here` once and
// lets them go (or gives up after ten seconds).
class WriteGate {
 public:
  WriteGate(std::size_t parties, std::function<void()> all_here) : parties_(parties), all_here_(std::move(all_here)) {}
  void arrive() {
    std::unique_lock lock(mutex_);
    if (++arrived_ == parties_) {
      all_here_();
      open_.notify_all();
      return;
    }
    open_.wait_for(lock, std::chrono::seconds(10), [&] { return arrived_ >= parties_; });
  }

 private:
  std::size_t parties_;
  std::function<void()> all_here_;
  std::mutex mutex_;
  std::condition_variable open_;
  std::size_t arrived_ = 0;
};

TEST(BodyBudget, TakesOnlyWhatIsLeftAndGetsItBackWithTheBuffer) {
  BodyBudget budget(3u << 20);
  auto large = budget.try_take(2u << 20);  // pages of its own
  ASSERT_TRUE(large);
  EXPECT_FALSE(budget.try_take((1u << 20) + 1));
  auto small = budget.try_take(1u << 20);
  ASSERT_TRUE(small);
  EXPECT_EQ(budget.held(), 3u << 20);
  EXPECT_FALSE(budget.try_take(1));
  const std::vector<std::uint8_t> chunk(1u << 20, 7);
  EXPECT_TRUE(small->append(chunk));
  EXPECT_FALSE(small->append(std::span(chunk).first(1)));  // never past the room taken
  EXPECT_EQ(small->bytes().size(), chunk.size());
  { const BodyBuffer moved = std::move(*large); }
  EXPECT_EQ(budget.held(), 1u << 20);
  small.reset();
  EXPECT_EQ(budget.held(), 0u);
  EXPECT_FALSE(budget.try_take(std::uint64_t{4} << 20));
}

// Twelve bodies against a budget of two: while every write is held at the disk, two bodies
// are in memory and the ten transfers that found no room streamed into temporary files.
TEST_F(DownloadTest, BodiesThatFindNoRoomInTheBudgetStreamThroughTemporaryFiles) {
  constexpr std::size_t body_bytes = 64 * 1024;
  const auto items = served_bodies(world(), 12, body_bytes, "m");
  std::size_t partial_files = 0;
  WriteGate gate(12, [&] { partial_files = tree_.count_with_prefix(tree_.root() / "m", ".poltaru-part-"); });
  DownloadLimits limits;
  limits.body_memory_bytes = 2 * body_bytes;
  limits.before_write = [&gate] { gate.arrive(); };
  ASSERT_TRUE(download_all(world().client(), tree_.root(), "budget", items, limits));
  EXPECT_EQ(partial_files, 10u);
  for (const auto& item : items) {
    EXPECT_TRUE(file_matches_digest(tree_.root() / item.path, item.digest, item.size, max_file_bytes)) << item.path;
  }
  EXPECT_EQ(tree_.count_with_prefix(tree_.root(), ".poltaru-part-"), 0u);
}

// A failure late in a long batch with a slow disk: the bodies still waiting for the disk are
// dropped, so after the failure only what was under way completes (the other eleven
// transfers and the bodies already being written), and the call returns soon after.
TEST_F(DownloadTest, AfterAFailureTheBodiesStillQueuedAreDropped) {
  constexpr std::size_t count = 400;
  constexpr std::size_t failing = 300;
  auto items = served_items(world(), count, "q");
  items[failing].url = url_of("/q-missing");
  std::atomic<std::uint64_t> done_at_failure{0};
  std::atomic<int> asked{0};
  world().server().route("/q-missing", [&](const ServerRequest&) {
    if (asked.fetch_add(1) == 1) {
      done_at_failure = install_progress_state().snapshot()->current;
    }
    return ServerResponse::text(404, "gone");
  });
  DownloadLimits limits;
  limits.before_write = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
  const auto result = download_all(world().client(), tree_.root(), "late failure", items, limits);
  EXPECT_EQ(vesk::testing::failure_text(result),
            "q/300 · HTTP status client error (404 Not Found) for url (" + url_of("/q-missing") + ")");
  ASSERT_EQ(asked.load(), 2);
  const std::uint64_t completed = install_progress_state().snapshot()->current;
  EXPECT_LE(completed, done_at_failure.load() + (max_download_workers - 1) + committer_threads)
      << "completed at the failure: " << done_at_failure.load();
  EXPECT_LT(completed, failing);
  EXPECT_EQ(tree_.count_with_prefix(tree_.root(), ".poltaru-part-"), 0u);
}

// The threads of one call: one file gets one worker and at most one writer, and none of the
// call's threads is left once it has returned.
TEST_F(DownloadTest, OneFileStartsOneWorkerAndOneWriterAndNoneOutlivesTheCall) {
  const auto tasks = [] {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
      ++count;
    }
    return count;
  };
  for (const bool in_memory : {true, false}) {
    const std::string prefix = in_memory ? "one-m" : "one-s";
    const auto items = served_items(world(), 1, prefix);
    const std::size_t connections_before = world().server().connection_count();
    const std::size_t before = tasks();
    std::size_t during = 0;
    DownloadLimits limits;
    limits.body_memory_bytes = in_memory ? body_memory_budget : 0;
    limits.before_write = [&] { during = tasks(); };
    ASSERT_TRUE(download_all(world().client(), tree_.root(), "one", items, limits)) << prefix;
    const std::size_t server_threads = world().server().connection_count() - connections_before;
    EXPECT_LE(during - before - server_threads, in_memory ? 2u : 1u) << prefix;
    EXPECT_EQ(tasks(), before + server_threads) << prefix;
  }
}

// Partial files that killed runs left are removed before a batch writes into their folder;
// one whose writer still holds its lock (here another process) and one just created stay.
TEST_F(DownloadTest, StalePartialFilesGoAndThoseOfLiveWritersStay) {
  const auto folder = tree_.root() / "z";
  const auto stale = folder / ".poltaru-part-4000001-1";
  const auto held = folder / ".poltaru-part-4000002-2";
  const auto fresh = folder / ".poltaru-part-4000003-3";
  const auto other = folder / "kept.txt";
  const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& path : {stale, held, other}) {
    tree_.write(path.lexically_relative(tree_.root()).string(), "left behind");
    std::filesystem::last_write_time(path, hour_ago);
  }
  tree_.write(fresh.lexically_relative(tree_.root()).string(), "being created");

  // A second process holds the lock of `held`, as the writer of a partial file does.
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const int fd = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
    const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
    (void)::write(ready[1], &locked, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  struct Reaper {
    pid_t pid;
    void end() {
      if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
      }
    }
    ~Reaper() { end(); }
  } reaper{holder};
  char locked = 0;
  ASSERT_EQ(::read(ready[0], &locked, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(locked, 1);

  auto items = served_items(world(), 1, "z");  // z/0
  ASSERT_TRUE(download_all(world().client(), tree_.root(), "sweep", items));
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_TRUE(std::filesystem::exists(other));

  // The single-file download sweeps its folder too; the holder gone, its file is stale.
  reaper.end();
  const std::string body = "single";
  world().add_file(host, "/z-single", body);
  ASSERT_TRUE(
      download_file(world().client(), tree_.root(), "z/single", url_of("/z-single"), sha1_hex(body), body.size()));
  EXPECT_FALSE(std::filesystem::exists(held));
  EXPECT_TRUE(std::filesystem::exists(fresh));
}

// The size check on its own: a body one byte short whose digest is that of its own bytes
// passes the digest check, so only the size refuses it, on every road a body can take.
TEST_F(DownloadTest, AShortBodyWithItsOwnDigestIsRefusedForItsSize) {
  const std::string body = "012345678";  // nine bytes where ten are announced
  world().add_file(host, "/short", body);
  const std::string refused = "Nesouhlasí integrita souboru short.bin";
  const DownloadItem item{"short.bin", url_of("/short"), sha1_hex(body), body.size() + 1};
  DownloadLimits streamed;
  streamed.body_memory_bytes = 0;
  EXPECT_EQ(vesk::testing::failure_text(
                download_file(world().client(), tree_.root(), item.path, item.url, item.digest, item.size)),
            refused)
      << "single file";
  EXPECT_EQ(vesk::testing::failure_text(download_all(world().client(), tree_.root(), "short", {&item, 1})),
            "short.bin · " + refused)
      << "body in memory";
  EXPECT_EQ(vesk::testing::failure_text(download_all(world().client(), tree_.root(), "short", {&item, 1}, streamed)),
            "short.bin · " + refused)
      << "body streamed in a batch";
  EXPECT_FALSE(std::filesystem::exists(tree_.root() / item.path));
}

}  // namespace
}  // namespace vesk::install
