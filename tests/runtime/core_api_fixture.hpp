#pragma once
// A plain-HTTP stand-in Core API on 127.0.0.1 and a client set up like the play command's
// (no proxy, no redirects, no user agent, 50 s overall).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "routines/http_client.hpp"
#include "support/tls_server.hpp"

namespace vesk::testing {

inline routines::HttpClient play_command_client() {
  routines::HttpClientOptions options;
  options.head_deadline = std::chrono::milliseconds(50'000);
  options.idle_limit = std::chrono::milliseconds(50'000);
  options.total_timeout = std::chrono::milliseconds(50'000);
  options.redirects = routines::RedirectPolicy::none;
  options.use_proxy = false;
  options.user_agent = std::nullopt;
  auto client = routines::HttpClient::create(std::move(options));
  if (!client) {
    ADD_FAILURE() << client.error();
    std::abort();
  }
  return std::move(*client);
}

class CoreApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = TlsServer::start({.plain_http = true});
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    origin_ = server_->origin();
  }

  // Answers every request to `path` with `response`.
  void answer(const std::string& path, ServerResponse response) {
    server_->route(path, [response = std::move(response)](const ServerRequest&) { return response; });
  }

  // An origin where nothing listens any more.
  static std::string dead_origin() {
    auto started = TlsServer::start({.plain_http = true});
    EXPECT_TRUE(started);
    return (*started)->origin();  // the server stops when the pointer goes
  }

  std::unique_ptr<TlsServer> server_;
  std::string origin_;
  routines::HttpClient client_ = play_command_client();
};

}  // namespace vesk::testing
