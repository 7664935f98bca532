// The HTTP client against a loopback TLS server: allowlisted host names are sent to
// the server through the test transport, and the server's certificate comes from a
// CA made for this run. The production allowlist is used unchanged.
#include "routines/http_client.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/loopback_tls_test.hpp"
#include "support/test_ca.hpp"
#include "support/tls_server.hpp"
#include "support/tls_test_transport.hpp"

namespace vesk::routines {
namespace {

using namespace std::chrono_literals;
using testing::ServerRequest;
using testing::ServerResponse;
using testing::TestCa;
using testing::TlsServer;

// Redirect chain hosts, all allowlisted, visited in turn.
const std::vector<std::string> chain_hosts = {"github.com", "objects.githubusercontent.com", "piston-meta.mojang.com",
                                              "libraries.minecraft.net"};

class HttpClientTest : public testing::LoopbackTlsTest {
 protected:
  HttpClient client(HttpClientOptions options = {}) const {
    auto made = HttpClient::create(testing::loopback_client_options(server_->port(), *ca_, std::move(options)));
    EXPECT_TRUE(made.has_value());
    return std::move(*made);
  }

  static url::Url parse(std::string_view text) {
    auto url = url::Url::parse(text);
    EXPECT_TRUE(url.has_value()) << text;
    return *url;
  }

  // GET through send(), body collected; error as display text.
  static std::expected<std::string, std::string> get(const HttpClient& http, std::string_view url,
                                                     HeaderList headers = {}) {
    std::string body;
    auto head = http.send(HttpRequest{.url = parse(url), .headers = std::move(headers)}, {},
                          [&body](std::span<const std::uint8_t> piece) -> std::expected<void, std::string> {
                            body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                            return {};
                          });
    if (!head) return std::unexpected(http_error_text(head.error()));
    return body;
  }
};

// "/chain/N/K" redirects to "/chain/N/K+1" on the next chain host until K == N.
void route_chain(TlsServer& server) {
  server.set_fallback([](const ServerRequest& request) {
    const std::string_view path = request.path;
    if (!path.starts_with("/chain/")) return ServerResponse::text(404, "no");
    const auto rest = path.substr(7);
    const auto slash = rest.find('/');
    std::size_t total = 0;
    std::size_t step = 0;
    std::from_chars(rest.data(), rest.data() + slash, total);
    std::from_chars(rest.data() + slash + 1, rest.data() + rest.size(), step);
    if (step >= total) return ServerResponse::text(200, "done", "text/plain");
    return ServerResponse::redirect(302, "https://" + chain_hosts[(step + 1) % chain_hosts.size()] + "/chain/" +
                                             std::to_string(total) + "/" + std::to_string(step + 1));
  });
}

TEST_F(HttpClientTest, SevenRedirectsAreFollowedAndTheEighthRefused) {
  route_chain(*server_);
  const auto http = client();

  const auto seven = get(http, "https://github.com/chain/7/0");
  ASSERT_TRUE(seven.has_value()) << seven.error();
  EXPECT_EQ(*seven, "done");
  EXPECT_EQ(server_->request_count(), 8u);

  server_->clear_log();
  const auto eight = get(http, "https://github.com/chain/8/0");
  ASSERT_FALSE(eight.has_value());
  // The URL named is the one that answered with the refused redirect.
  EXPECT_EQ(eight.error(),
            "error following redirect for url (https://" + chain_hosts[7 % chain_hosts.size()] + "/chain/8/7)");
  const auto log = server_->log();
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log.back().path, "/chain/8/7");
}

TEST_F(HttpClientTest, RefusedRedirectTargetsAreNeverContacted) {
  struct Case {
    std::string_view name;
    std::string location;
    std::string_view host_not_contacted;
  };
  const std::string port = std::to_string(server_->port());
  const Case cases[] = {
      {"off-list host", "https://evil.example/x", "evil.example"},
      {"sub-domain of a listed host", "https://sub.github.com/x", "sub.github.com"},
      {"plain http", "http://github.com:" + port + "/x", "github.com"},
      {"other port", "https://github.com:" + port + "/x", "github.com"},
      {"credentials", "https://user:pw@github.com/x", "github.com"},
      {"unparsable target", "https://github.com:99999/x", "github.com"},
  };
  for (const auto& c : cases) {
    server_->route("/go",
                   [location = c.location](const ServerRequest&) { return ServerResponse::redirect(302, location); });
    server_->route("/x", [](const ServerRequest&) { return ServerResponse::text(200, "reached"); });
    server_->clear_log();
    const auto result = get(client(), "https://objects.githubusercontent.com/go");
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), "error following redirect for url (https://objects.githubusercontent.com/go)") << c.name;
    EXPECT_TRUE(server_->log_for_host(c.host_not_contacted).empty()) << c.name;
    EXPECT_EQ(server_->request_count(), 1u) << c.name;
  }
}

TEST_F(HttpClientTest, RedirectsMayBeSwitchedOff) {
  server_->route("/moved", [](const ServerRequest&) { return ServerResponse::redirect(302, "/elsewhere"); });
  std::optional<std::uint16_t> seen;
  const auto head = client({.redirects = RedirectPolicy::none})
                        .send(HttpRequest{.url = parse("https://github.com/moved")},
                              [&seen](const HttpResponseHead& h) -> std::expected<void, std::string> {
                                seen = h.status;
                                return {};
                              },
                              {});
  ASSERT_TRUE(head.has_value()) << http_error_text(head.error());
  EXPECT_EQ(head->status, 302);
  EXPECT_EQ(seen, std::optional<std::uint16_t>(302));
  EXPECT_EQ(head->header("location"), std::optional<std::string_view>("/elsewhere"));
  EXPECT_EQ(server_->request_count(), 1u);
}

TEST_F(HttpClientTest, CredentialsStayWithTheirOrigin) {
  server_->route("/auth", [](const ServerRequest&) {
    return ServerResponse::redirect(302, "https://piston-data.mojang.com/landing");
  });
  server_->route("/landing", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
  const auto result = get(client(), "https://github.com/auth", {{"Authorization", "Bearer secret"}});
  ASSERT_TRUE(result.has_value()) << result.error();
  const auto first = server_->log_for_host("github.com");
  const auto second = server_->log_for_host("piston-data.mojang.com");
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].header("Authorization"), std::optional<std::string>("Bearer secret"));
  EXPECT_FALSE(second[0].header("Authorization").has_value());
}

TEST_F(HttpClientTest, SendsItsUserAgentAndNoAcceptEncoding) {
  server_->route("/ua", [](const ServerRequest&) { return ServerResponse::text(200, "{}"); });
  ASSERT_TRUE(get(client(), "https://meta.fabricmc.net/ua").has_value());
  ASSERT_TRUE(get(client({.user_agent = std::nullopt}), "https://meta.fabricmc.net/ua").has_value());
  const auto log = server_->log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].header("User-Agent"), std::optional<std::string>("POLTARU-Vesk/0.1.60"));
  EXPECT_EQ(log[0].host, "meta.fabricmc.net");
  EXPECT_FALSE(log[0].header("Accept-Encoding").has_value());
  EXPECT_FALSE(log[1].header("User-Agent").has_value());
}

TEST_F(HttpClientTest, HeadDeadline) {
  server_->route("/slow-head", [](const ServerRequest&) {
    ServerResponse response = ServerResponse::text(200, "late");
    response.stall_before_head = 20s;
    return response;
  });
  const auto result = get(client({.head_deadline = 200ms}), "https://launcher.mojang.com/slow-head");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "error sending request for url (https://launcher.mojang.com/slow-head)");
}

TEST_F(HttpClientTest, IdleLimitBoundsEachWaitButNotTheWholeBody) {
  const auto stalled_body = [](std::chrono::milliseconds stall) {
    return [stall](const ServerRequest&) {
      ServerResponse response = ServerResponse::text(200, std::string(100'000, 'x'), "application/octet-stream");
      response.stall_after_bytes = 50'000;
      response.stall_for = stall;
      return response;
    };
  };
  server_->route("/stalls", stalled_body(20s));
  server_->route("/pauses", stalled_body(1500ms));

  const auto stalled = get(client({.idle_limit = 300ms}), "https://maven.fabricmc.net/stalls");
  ASSERT_FALSE(stalled.has_value());
  EXPECT_EQ(stalled.error(), "request or response body error");

  // The head deadline is long past when the body ends: only each wait is bounded.
  const auto paused = get(client({.head_deadline = 500ms, .idle_limit = 5s}), "https://maven.fabricmc.net/pauses");
  ASSERT_TRUE(paused.has_value()) << paused.error();
  EXPECT_EQ(paused->size(), 100'000u);
}

TEST_F(HttpClientTest, TruncatedBodiesFail) {
  struct Case {
    std::string_view name;
    testing::Framing framing;
    std::optional<std::size_t> close_after;
    std::optional<std::uint64_t> declared;
  };
  const Case cases[] = {
      {"content-length, closed mid-body", testing::Framing::content_length, 4'000, std::nullopt},
      {"chunked, closed mid-body", testing::Framing::chunked, 4'000, std::nullopt},
      {"body shorter than its content-length", testing::Framing::content_length, std::nullopt, 10'100},
  };
  for (const auto& c : cases) {
    server_->route("/cut", [c](const ServerRequest&) {
      ServerResponse response = ServerResponse::text(200, std::string(10'000, 'y'));
      response.framing = c.framing;
      response.close_after_bytes = c.close_after;
      response.declared_length = c.declared;
      response.close_connection = true;
      return response;
    });
    const auto result = get(client(), "https://repo1.maven.org/cut");
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), "request or response body error") << c.name;
  }
}

TEST_F(HttpClientTest, CloseDelimitedBodyEndsCleanly) {
  server_->route("/until-close", [](const ServerRequest&) {
    ServerResponse response = ServerResponse::text(200, std::string(70'000, 'c'));
    response.framing = testing::Framing::close_delimited;
    return response;
  });
  const auto result = get(client(), "https://api.adoptium.net/until-close");
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->size(), 70'000u);
}

TEST_F(HttpClientTest, SinkAndHeadHandlerStopTheTransferWithTheirText) {
  server_->route("/big", [](const ServerRequest&) { return ServerResponse::text(200, std::string(200'000, 'z')); });
  const auto http = client();
  std::size_t calls = 0;
  const auto by_sink = http.send(HttpRequest{.url = parse("https://repo.maven.apache.org/big")}, {},
                                 [&calls](std::span<const std::uint8_t>) -> std::expected<void, std::string> {
                                   ++calls;
                                   return std::unexpected(std::string("Stažený soubor je příliš velký"));
                                 });
  ASSERT_FALSE(by_sink.has_value());
  EXPECT_EQ(by_sink.error().kind, HttpErrorKind::stopped);
  EXPECT_EQ(http_error_text(by_sink.error()), "Stažený soubor je příliš velký");
  EXPECT_EQ(calls, 1u);

  calls = 0;
  const auto by_head = http.send(
      HttpRequest{.url = parse("https://repo.maven.apache.org/big")},
      [](const HttpResponseHead&) -> std::expected<void, std::string> { return std::unexpected(std::string("ne")); },
      [&calls](std::span<const std::uint8_t>) -> std::expected<void, std::string> {
        ++calls;
        return {};
      });
  ASSERT_FALSE(by_head.has_value());
  EXPECT_EQ(http_error_text(by_head.error()), "ne");
  EXPECT_EQ(calls, 0u);
}

TEST_F(HttpClientTest, PeersAreAlwaysVerified) {
  server_->route("/v", [](const ServerRequest&) { return ServerResponse::text(200, "ok"); });
  struct Case {
    std::string_view name;
    const TestCa* trusted;
    std::string_view url;
  };
  const Case cases[] = {
      {"CA not trusted", nullptr, "https://github.com/v"},
      {"name not in the certificate", ca_, "https://unlisted.example/v"},
  };
  for (const auto& c : cases) {
    HttpClientOptions options;
    options.test_transport = testing::TestTransportMaker::make({"github.com", "unlisted.example"}, server_->port(),
                                                               c.trusted);
    const auto http = HttpClient::create(std::move(options));
    ASSERT_TRUE(http.has_value()) << c.name;
    const auto result = get(*http, c.url);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), "error sending request for url (" + std::string(c.url) + ")") << c.name;
  }
}

TEST_F(HttpClientTest, OneClientServesTwelveThreadsAtOnce) {
  constexpr std::size_t workers = 12;
  testing::RequestGate gate(workers);
  server_->set_fallback([&gate](const ServerRequest& request) {
    const bool met = gate.arrive_and_wait(10s);
    return ServerResponse::text(met ? 200 : 503, request.path);
  });
  const auto http = client();
  std::vector<std::expected<std::string, std::string>> results(workers);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < workers; ++i) {
    threads.emplace_back(
        [&, i] { results[i] = get(http, "https://resources.download.minecraft.net/" + std::to_string(i)); });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t i = 0; i < workers; ++i) {
    ASSERT_TRUE(results[i].has_value()) << i << ": " << results[i].error();
    EXPECT_EQ(*results[i], "/" + std::to_string(i));
  }
  EXPECT_EQ(server_->peak_concurrent(), workers);
}

TEST_F(HttpClientTest, FailFirstHelperAnswersFailuresThenDefers) {
  server_->route("/flaky", testing::fail_first(2, ServerResponse::text(503, "busy"),
                                               [](const ServerRequest&) { return ServerResponse::text(200, "fine"); }));
  const auto http = client();
  std::vector<std::uint16_t> statuses;
  for (int i = 0; i < 3; ++i) {
    const auto head = http.send(HttpRequest{.url = parse("https://github.com/flaky")}, {}, {});
    ASSERT_TRUE(head.has_value());
    statuses.push_back(head->status);
  }
  EXPECT_EQ(statuses, (std::vector<std::uint16_t>{503, 503, 200}));
}

TEST(HttpClientPlain, PostsJsonWithABearerToken) {
  auto server = testing::TlsServer::start({.plain_http = true});
  ASSERT_TRUE(server.has_value()) << server.error();
  (*server)->route("/api/v1/player/minecraft", [](const ServerRequest&) { return ServerResponse::text(200, "{}"); });
  const auto http = HttpClient::create(
      {.redirects = RedirectPolicy::none, .use_proxy = false, .user_agent = std::nullopt});
  ASSERT_TRUE(http.has_value());
  const auto url = url::Url::parse((*server)->origin() + "/api/v1/player/minecraft");
  ASSERT_TRUE(url.has_value());
  const auto head = http->send(
      HttpRequest{.method = "POST",
                  .url = *url,
                  .headers = {{"Authorization", "Bearer abc"}, {"Content-Type", "application/json"}},
                  .body = R"({"action":"launch"})"},
      {}, {});
  ASSERT_TRUE(head.has_value()) << http_error_text(head.error());
  EXPECT_EQ(head->status, 200);
  const auto log = (*server)->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].body, R"({"action":"launch"})");
  EXPECT_EQ(log[0].header("Authorization"), std::optional<std::string>("Bearer abc"));
  EXPECT_EQ(log[0].header("Content-Type"), std::optional<std::string>("application/json"));
  EXPECT_FALSE(log[0].header("User-Agent").has_value());
  EXPECT_FALSE(log[0].header("Expect").has_value());
}

TEST(HttpClientPlain, RefusesHeadersThatCouldSplitTheRequest) {
  const auto http = HttpClient::create();
  ASSERT_TRUE(http.has_value());
  const auto url = url::Url::parse("http://127.0.0.1:9/");
  ASSERT_TRUE(url.has_value());
  const auto head = http->send(HttpRequest{.url = *url, .headers = {{"X-A", "b\r\nX-Injected: 1"}}}, {}, {});
  ASSERT_FALSE(head.has_value());
  EXPECT_EQ(http_error_text(head.error()), "builder error for url (http://127.0.0.1:9/)");
}

}  // namespace
}  // namespace vesk::routines
