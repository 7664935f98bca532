#include "common/ed25519.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace vesk {
namespace {

std::vector<std::uint8_t> from_hex(std::string_view hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

TEST(Ed25519, VerifiesTheFirstRfc8032Vector) {
  const auto key = from_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  auto signature = from_hex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2"
      "4655141438e7a100b");
  const std::vector<std::uint8_t> empty;
  EXPECT_TRUE(ed25519_verify(key, signature, empty));
  const std::vector<std::uint8_t> one_byte{0x00};
  EXPECT_FALSE(ed25519_verify(key, signature, one_byte));
  EXPECT_FALSE(ed25519_verify(std::span(key).first(31), signature, empty));
  EXPECT_FALSE(ed25519_verify(key, std::span(signature).first(63), empty));
  signature[0] ^= 1;
  EXPECT_FALSE(ed25519_verify(key, signature, empty));
}

}  // namespace
}  // namespace vesk
