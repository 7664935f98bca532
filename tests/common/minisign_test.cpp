#include "common/minisign.hpp"
#include <algorithm>

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/base64.hpp"
#include "support/failure_text.hpp"

using vesk::testing::failure_text;

namespace vesk {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Keys and signatures made by the minisign tool itself, once for the whole suite.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/vesk-minisign-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    write_file(dir_ / "app.zip", payload());
    const std::string d = dir_.string();
    const std::string commands[] = {
        "minisign -G -W -f -p " + d + "/a.pub -s " + d + "/a.key",
        "minisign -G -W -f -p " + d + "/b.pub -s " + d + "/b.key",
        "minisign -S -s " + d + "/a.key -m " + d + "/app.zip -x " + d +
            "/hashed.sig -t 'timestamp:1\tfile:app.zip\tversion:0.1.61'",
        "minisign -S -l -s " + d + "/a.key -m " + d + "/app.zip -x " + d + "/legacy.sig -t 'plain comment'",
    };
    for (const auto& command : commands) {
      ASSERT_EQ(std::system((command + " </dev/null >/dev/null 2>&1").c_str()), 0) << command;
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  static std::string payload() {
    std::string bytes;
    for (int i = 0; i < 100'000; ++i) {
      bytes.push_back(static_cast<char>(i * 7 % 251));
    }
    return bytes;
  }
  static MinisignPublicKey key(const char* name) { return MinisignPublicKey::parse(read_file(dir_ / name)).value(); }
  static MinisignSignature signature(const char* name) {
    return MinisignSignature::parse(read_file(dir_ / name)).value();
  }

  static inline fs::path dir_;
};

TEST_F(Minisign, VerifiesBothAlgorithms) {
  const auto data = payload();
  const auto hashed = signature("hashed.sig");
  EXPECT_TRUE(hashed.prehashed);
  EXPECT_TRUE(verify_minisign(key("a.pub"), hashed, bytes_of(data)).has_value());
  const auto legacy = signature("legacy.sig");
  EXPECT_FALSE(legacy.prehashed);
  EXPECT_EQ(legacy.trusted_comment, "plain comment");
  EXPECT_TRUE(verify_minisign(key("a.pub"), legacy, bytes_of(data)).has_value());
}

TEST_F(Minisign, AcceptsEveryKeyAndSignatureForm) {
  const std::string key_file = read_file(dir_ / "a.pub");
  const std::string key_line = key_file.substr(key_file.find('\n') + 1);
  const auto reference = key("a.pub");
  for (const auto& text : {key_file, base64_encode(key_file), key_line}) {
    const auto parsed = MinisignPublicKey::parse(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->key, reference.key);
    EXPECT_EQ(parsed->key_id, reference.key_id);
  }
  // The tool names the key id in upper-case hex without leading zeros.
  std::string id_text = reference.key_id_text();
  id_text.erase(0, std::min(id_text.find_first_not_of('0'), id_text.size() - 1));
  EXPECT_NE(key_file.find("minisign public key " + id_text + "\n"), std::string::npos) << key_file;
  const auto from_base64 = MinisignSignature::parse(base64_encode(read_file(dir_ / "hashed.sig")));
  ASSERT_TRUE(from_base64.has_value());
  EXPECT_TRUE(verify_minisign(reference, *from_base64, bytes_of(payload())).has_value());
}

TEST_F(Minisign, StreamsInChunks) {
  const auto data = payload();
  for (const char* name : {"hashed.sig", "legacy.sig"}) {
    auto verifier = MinisignVerifier::create(key("a.pub"), signature(name)).value();
    for (std::size_t at = 0; at < data.size(); at += 4096) {
      verifier.update(bytes_of(std::string_view(data).substr(at, 4096)));
    }
    EXPECT_TRUE(verifier.finish().has_value()) << name;
  }
}

TEST_F(Minisign, RefusesTamperingAndOtherKeys) {
  std::string tampered = payload();
  tampered[5000] ^= 1;
  const auto a = key("a.pub");
  const auto b = key("b.pub");
  for (const char* name : {"hashed.sig", "legacy.sig"}) {
    EXPECT_EQ(failure_text(verify_minisign(a, signature(name), bytes_of(tampered))), "Invalid signature") << name;
    EXPECT_EQ(
        failure_text(verify_minisign(b, signature(name), bytes_of(payload()))),
        "The signature was made with another key (key id " + a.key_id_text() + ", expected " + b.key_id_text() + ")")
        << name;
  }
  // The same key id with another key still fails on the signature itself.
  auto impostor = b;
  impostor.key_id = a.key_id;
  EXPECT_EQ(failure_text(verify_minisign(impostor, signature("hashed.sig"), bytes_of(payload()))), "Invalid signature");

  std::string sig_text = read_file(dir_ / "hashed.sig");
  const auto at = sig_text.find("version:0.1.61");
  ASSERT_NE(at, std::string::npos);
  sig_text.replace(at, 14, "version:0.1.62");
  const auto edited = MinisignSignature::parse(sig_text).value();
  EXPECT_EQ(failure_text(verify_minisign(a, edited, bytes_of(payload()))), "Invalid trusted comment signature");
}

TEST_F(Minisign, SignedVersionComesFromTheTrustedComment) {
  EXPECT_EQ(signed_version(signature("hashed.sig")), std::optional<std::string>("0.1.61"));
  EXPECT_FALSE(signed_version(signature("legacy.sig")).has_value());
  MinisignSignature s;
  s.trusted_comment = "timestamp:1\tversion:";
  EXPECT_FALSE(signed_version(s).has_value());
  s.trusted_comment = "version:1.2.3";
  EXPECT_EQ(signed_version(s), std::optional<std::string>("1.2.3"));
  s.trusted_comment = "timestamp:1 version:1.2.3";
  EXPECT_FALSE(signed_version(s).has_value());
}

TEST_F(Minisign, RefusesMalformedTexts) {
  EXPECT_EQ(failure_text(MinisignPublicKey::parse("not a key")), "Invalid minisign public key");
  EXPECT_EQ(failure_text(MinisignPublicKey::parse(base64_encode("untrusted comment: x\nAAAA\n"))),
            "Invalid minisign public key");
  EXPECT_EQ(failure_text(MinisignSignature::parse("garbage")), "Invalid minisign signature");
  std::string sig_text = read_file(dir_ / "hashed.sig");
  const auto lines_end = sig_text.rfind('\n', sig_text.size() - 2);
  EXPECT_EQ(failure_text(MinisignSignature::parse(sig_text.substr(0, lines_end))), "Invalid minisign signature");

  // Another algorithm name in the signature line.
  const auto first_end = sig_text.find('\n');
  const auto second_end = sig_text.find('\n', first_end + 1);
  auto line = base64_decode(sig_text.substr(first_end + 1, second_end - first_end - 1)).value();
  line[1] = 'X';
  const std::string edited = sig_text.substr(0, first_end + 1) + base64_encode(line) + sig_text.substr(second_end);
  EXPECT_EQ(failure_text(MinisignSignature::parse(edited)), "Unsupported signature algorithm");
}

}  // namespace
}  // namespace vesk
