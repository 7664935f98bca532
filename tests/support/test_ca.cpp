#include "support/test_ca.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>

#include "vesk/deployment.hpp"

namespace vesk::testing {
namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

std::unexpected<std::string> fail(std::string_view what) { return std::unexpected("test CA: " + std::string(what)); }

Key make_key() { return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256")); }

bool set_random_serial(X509* cert) {
  std::array<unsigned char, 8> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return false;
  bytes[0] &= 0x7f;  // keep it positive
  BIGNUM* number = BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr);
  if (number == nullptr) return false;
  const bool ok = BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr;
  BN_free(number);
  return ok;
}

bool set_name(X509_NAME* name, const std::string& common_name) {
  return X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0) == 1;
}

bool add_extension(X509* issuer, X509* subject, int nid, const std::string& value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, issuer, subject, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
  if (extension == nullptr) return false;
  const bool ok = X509_add_ext(subject, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return ok;
}

// A certificate valid from an hour ago for two days, with its own key, not yet signed.
Cert start_certificate(EVP_PKEY* key, const std::string& common_name) {
  Cert cert(X509_new());
  if (!cert || X509_set_version(cert.get(), 2) != 1 || !set_random_serial(cert.get())) return nullptr;
  if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) == nullptr) return nullptr;
  if (X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600) == nullptr) return nullptr;
  if (X509_set_pubkey(cert.get(), key) != 1) return nullptr;
  if (!set_name(X509_get_subject_name(cert.get()), common_name)) return nullptr;
  return cert;
}

std::string drain(BIO* bio) {
  std::string text(static_cast<std::size_t>(BIO_ctrl_pending(bio)), '\0');
  const int read = BIO_read(bio, text.data(), static_cast<int>(text.size()));
  text.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
  return text;
}

std::string cert_pem(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_X509(bio.get(), cert) != 1) return {};
  return drain(bio.get());
}

std::string key_pem(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio || PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1) return {};
  return drain(bio.get());
}

}  // namespace

std::vector<std::string> TestCa::default_dns_names() {
  std::vector<std::string> names(deployment::download_hosts.begin(), deployment::download_hosts.end());
  names.insert(names.end(), {"localhost", "evil.example", "sub.github.com"});
  return names;
}

std::expected<TestCa, std::string> TestCa::create(const std::vector<std::string>& dns_names,
                                                  const std::vector<std::string>& ip_addresses) {
  Key ca_key = make_key();
  Key leaf_key = make_key();
  if (!ca_key || !leaf_key) return fail("key generation failed");

  Cert ca = start_certificate(ca_key.get(), "Vesk Test CA");
  if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1) return fail("CA certificate");
  if (!add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(ca.get(), ca_key.get(), EVP_sha256()) == 0) {
    return fail("CA extensions or signature");
  }

  std::string alt_names;
  for (const auto& name : dns_names) alt_names += (alt_names.empty() ? "DNS:" : ",DNS:") + name;
  for (const auto& ip : ip_addresses) alt_names += (alt_names.empty() ? "IP:" : ",IP:") + ip;
  if (alt_names.empty()) return fail("no names for the server certificate");

  Cert leaf = start_certificate(leaf_key.get(), dns_names.empty() ? ip_addresses.front() : dns_names.front());
  if (!leaf || X509_set_issuer_name(leaf.get(), X509_get_subject_name(ca.get())) != 1) return fail("leaf certificate");
  if (!add_extension(ca.get(), leaf.get(), NID_basic_constraints, "critical,CA:FALSE") ||
      !add_extension(ca.get(), leaf.get(), NID_key_usage, "critical,digitalSignature") ||
      !add_extension(ca.get(), leaf.get(), NID_ext_key_usage, "serverAuth") ||
      !add_extension(ca.get(), leaf.get(), NID_subject_key_identifier, "hash") ||
      !add_extension(ca.get(), leaf.get(), NID_authority_key_identifier, "keyid:always") ||
      !add_extension(ca.get(), leaf.get(), NID_subject_alt_name, alt_names) ||
      X509_sign(leaf.get(), ca_key.get(), EVP_sha256()) == 0) {
    return fail("leaf extensions or signature");
  }

  TestCa result;
  result.ca_cert_pem_ = cert_pem(ca.get());
  result.leaf_cert_pem_ = cert_pem(leaf.get());
  result.leaf_key_pem_ = key_pem(leaf_key.get());
  if (result.ca_cert_pem_.empty() || result.leaf_cert_pem_.empty() || result.leaf_key_pem_.empty()) {
    return fail("PEM encoding");
  }

  std::string pattern = (std::filesystem::temp_directory_path() / "vesk-test-ca-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return fail("temporary folder");
  result.folder_ = pattern;
  result.ca_file_ = result.folder_ / "ca.pem";
  std::ofstream out(result.ca_file_, std::ios::binary);
  out << result.ca_cert_pem_;
  out.close();
  if (!out) return fail("writing the CA file");
  return result;
}

TestCa::TestCa(TestCa&& other) noexcept
    : ca_cert_pem_(std::move(other.ca_cert_pem_)),
      leaf_cert_pem_(std::move(other.leaf_cert_pem_)),
      leaf_key_pem_(std::move(other.leaf_key_pem_)),
      folder_(std::move(other.folder_)),
      ca_file_(std::move(other.ca_file_)) {
  other.folder_.clear();
}

TestCa& TestCa::operator=(TestCa&& other) noexcept {
  if (this != &other) {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    ca_cert_pem_ = std::move(other.ca_cert_pem_);
    leaf_cert_pem_ = std::move(other.leaf_cert_pem_);
    leaf_key_pem_ = std::move(other.leaf_key_pem_);
    folder_ = std::move(other.folder_);
    ca_file_ = std::move(other.ca_file_);
    other.folder_.clear();
  }
  return *this;
}

TestCa::~TestCa() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

}  // namespace vesk::testing
