#pragma once
// Test-only construction of the HTTP client's TestTransport: production code has no
// way to make one, so the production allowlist, DNS and trust store stay untouched.
// Header-only so the support library does not depend on the shell routines.
//
// Thread-safety: pure functions.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "routines/http_client.hpp"
#include "support/test_ca.hpp"
#include "vesk/deployment.hpp"

namespace vesk::testing {

struct TestTransportMaker {
  // Sends each host's port 443 to 127.0.0.1:loopback_port and trusts the test CA
  // (with no CA, the system store stays in charge: the loopback server is then untrusted).
  static routines::TestTransport make(const std::vector<std::string>& hosts, std::uint16_t loopback_port,
                                      const TestCa* ca) {
    routines::TestTransport transport;
    for (const auto& host : hosts) {
      transport.connect_to_.push_back(host + ":443:127.0.0.1:" + std::to_string(loopback_port));
    }
    if (ca != nullptr) transport.ca_file_ = ca->ca_file().string();
    return transport;
  }
  // The same with the test CA given by its file (a process other than the one that made it).
  static routines::TestTransport make(const std::vector<std::string>& hosts, std::uint16_t loopback_port,
                                      const std::string& ca_file) {
    routines::TestTransport transport = make(hosts, loopback_port, nullptr);
    transport.ca_file_ = ca_file;
    return transport;
  }
};

// Every download host plus the off-list names of TestCa::default_dns_names().
inline std::vector<std::string> loopback_hosts() { return TestCa::default_dns_names(); }

// The installation client's options wired to a loopback server.
inline routines::HttpClientOptions loopback_client_options(std::uint16_t port, const TestCa& ca,
                                                           routines::HttpClientOptions options = {}) {
  options.test_transport = TestTransportMaker::make(loopback_hosts(), port, &ca);
  return options;
}

}  // namespace vesk::testing
