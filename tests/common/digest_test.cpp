#include "common/digest.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vesk {
namespace {

TEST(Digest, KnownAnswers) {
  struct Case {
    DigestKind kind;
    std::string input;
    std::string hex;
  };
  const Case cases[] = {
      {DigestKind::sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {DigestKind::sha256, "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {DigestKind::sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {DigestKind::sha512, "abc",
       "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce"
       "80e2a9ac94fa54ca49f"},
      {DigestKind::blake2b512, "abc",
       "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc9518d38aa8dbf19"
       "25ab92386edd4009923"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(digest_hex(c.kind, c.input).value(), c.hex) << c.input << " " << static_cast<int>(c.kind);
    EXPECT_EQ(digest_kind_for_hex_length(c.hex.size()).value_or(DigestKind::blake2b512),
              c.kind == DigestKind::blake2b512 ? DigestKind::sha512 : c.kind);
  }
  EXPECT_FALSE(digest_kind_for_hex_length(32).has_value());
  EXPECT_FALSE(digest_kind_for_hex_length(0).has_value());
}

TEST(Digest, StreamsAFileInChunks) {
  const auto path = std::filesystem::temp_directory_path() / ("vesk-digest-" + std::to_string(::getpid()));
  {
    std::ofstream out(path, std::ios::binary);
    out << std::string(1'000'000, 'a');
  }
  auto sha1 = Hasher::create(DigestKind::sha1).value();
  auto sha256 = Hasher::create(DigestKind::sha256).value();
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chunk(4093);  // not a divisor of the block size
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    const std::string_view piece(chunk.data(), static_cast<std::size_t>(in.gcount()));
    sha1.update(piece);
    sha256.update(piece);
  }
  std::filesystem::remove(path);
  EXPECT_EQ(sha1.finish_hex(), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(sha256.finish_hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  // A finished hasher starts over.
  sha256.update(std::string_view("abc"));
  EXPECT_EQ(sha256.finish_hex(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digest, HexComparisonIgnoresLetterCaseOnly) {
  EXPECT_TRUE(hex_equal_ignore_case("ABCdef09", "abcDEF09"));
  EXPECT_FALSE(hex_equal_ignore_case("abc", "abd"));
  EXPECT_FALSE(hex_equal_ignore_case("abc", "abcd"));
  const std::uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
  EXPECT_EQ(to_hex(bytes), "000fa0ff");
}

}  // namespace
}  // namespace vesk
