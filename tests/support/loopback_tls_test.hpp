#pragma once
// Test fixture for clients of the loopback TLS server: one TestCa for every name of
// TestCa::default_dns_names(), made once per suite, and a fresh TlsServer for each test.
// Test thread only.

#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "support/test_ca.hpp"
#include "support/tls_server.hpp"

namespace vesk::testing {

class LoopbackTlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto made = TestCa::create(TestCa::default_dns_names());
    ASSERT_TRUE(made.has_value()) << made.error();
    ca_ = new TestCa(std::move(*made));
  }
  static void TearDownTestSuite() {
    delete ca_;
    ca_ = nullptr;
  }
  void SetUp() override {
    auto started = TlsServer::start({.ca = ca_});
    ASSERT_TRUE(started.has_value()) << started.error();
    server_ = std::move(*started);
  }

  static inline TestCa* ca_ = nullptr;
  std::unique_ptr<TlsServer> server_;
};

}  // namespace vesk::testing
