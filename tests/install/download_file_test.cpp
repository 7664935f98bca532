// Verified downloads and the parallel driver against the loopback TLS server.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace vesk::install
