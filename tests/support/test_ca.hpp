#pragma once
// A certificate authority made at test time: one CA certificate and one server
// certificate signed by it for a list of DNS names and IP addresses. The CA
// certificate is written to a private temporary folder so an HTTP client can be
// told to trust it (and only it). Keys are EC P-256; nothing is kept on disk after
// the object is destroyed.
//
// Thread-safety: immutable after create(); any thread may read it.

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::testing {

class TestCa {
 public:
  // dns_names go into the leaf's subjectAltName as DNS entries, ip_addresses as
  // IP entries (dotted IPv4 or IPv6 text).
  [[nodiscard]] static std::expected<TestCa, std::string> create(const std::vector<std::string>& dns_names,
                                                                 const std::vector<std::string>& ip_addresses = {
                                                                     "127.0.0.1"});

  // The names every loopback test needs: the download hosts, localhost, a few
  // off-list names for refusal tests ("evil.example", "sub.github.com").
  [[nodiscard]] static std::vector<std::string> default_dns_names();

  TestCa(TestCa&&) noexcept;
  TestCa& operator=(TestCa&&) noexcept;
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;
  ~TestCa();

  const std::string& ca_cert_pem() const { return ca_cert_pem_; }
  const std::string& leaf_cert_pem() const { return leaf_cert_pem_; }
  const std::string& leaf_key_pem() const { return leaf_key_pem_; }
  // PEM file holding the CA certificate alone (for CURLOPT_CAINFO).
  const std::filesystem::path& ca_file() const { return ca_file_; }

 private:
  TestCa() = default;

  std::string ca_cert_pem_;
  std::string leaf_cert_pem_;
  std::string leaf_key_pem_;
  std::filesystem::path folder_;
  std::filesystem::path ca_file_;
};

}  // namespace vesk::testing
