#include "common/ed25519.hpp"

#include "common/ed25519_point.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// The eight points of small order (orders 1, 2, 4, 4, 8, 8, 8, 8) in their canonical encodings.
constexpr std::string_view small_order_points[] = {
    "0100000000000000000000000000000000000000000000000000000000000000",  // neutral (0, 1)
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // (0, -1)
    "0000000000000000000000000000000000000000000000000000000000000000",  // (sqrt(-1), 0)
    "0000000000000000000000000000000000000000000000000000000000000080",  // (-sqrt(-1), 0)
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",
};

TEST(Ed25519Point, TellsTheEightSmallOrderPointsFromNonCanonicalAndUsableOnes) {
  struct Case {
    const char* name;
    std::string_view hex;
    Ed25519PointKind kind;
  };
  const Case cases[] = {
      {"the RFC 8032 key", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a",
       Ed25519PointKind::usable},
      {"the base point", "5866666666666666666666666666666666666666666666666666666666666666", Ed25519PointKind::usable},
      {"neutral with the sign bit set", "0100000000000000000000000000000000000000000000000000000000000080",
       Ed25519PointKind::invalid},
      {"(0, -1) with the sign bit set", "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       Ed25519PointKind::invalid},
      {"y = p (that is 0)", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
       Ed25519PointKind::invalid},
      {"y = p with the sign bit", "edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",
       Ed25519PointKind::invalid},
      {"y = p + 1 (that is 1)", "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
       Ed25519PointKind::invalid},
      {"y = 2^255 - 1", "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", Ed25519PointKind::invalid},
      {"y = 2, not on the curve", "0200000000000000000000000000000000000000000000000000000000000000",
       Ed25519PointKind::invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(classify_ed25519_point(from_hex(c.hex)), c.kind) << c.name;
  for (std::string_view hex : small_order_points)
    EXPECT_EQ(classify_ed25519_point(from_hex(hex)), Ed25519PointKind::small_order) << hex;
  const auto short_point = from_hex(small_order_points[4]);
  EXPECT_EQ(classify_ed25519_point(std::span(short_point).first(31)), Ed25519PointKind::invalid);
}

TEST(Ed25519, RefusesEverySmallOrderKeyWithTheNeutralForgery) {
  // R = the neutral point, S = 0: [S]B = R + [k]A holds whenever [k]A is neutral, which for a
  // small-order A happens for a share of all messages.
  std::vector<std::uint8_t> forgery = from_hex(small_order_points[0]);
  forgery.resize(64, 0);
  for (std::string_view hex : small_order_points) {
    const auto key = from_hex(hex);
    for (int i = 0; i < 64; ++i) {
      const std::vector<std::uint8_t> message{static_cast<std::uint8_t>(i), 'x'};
      EXPECT_FALSE(ed25519_verify(key, forgery, message)) << hex << " message " << i;
    }
  }
}

TEST(Ed25519, RefusesASmallOrderROrAnOversizedS) {
  const auto key = from_hex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  const auto good = from_hex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2"
      "4655141438e7a100b");
  const std::vector<std::uint8_t> empty;
  for (std::string_view hex : small_order_points) {
    auto signature = good;
    const auto r = from_hex(hex);
    std::copy(r.begin(), r.end(), signature.begin());
    EXPECT_FALSE(ed25519_verify(key, signature, empty)) << hex;
  }
  // S + L verifies the same equation; only S below L is accepted.
  EXPECT_TRUE(is_canonical_ed25519_scalar(std::span(good).subspan(32)));
  EXPECT_FALSE(is_canonical_ed25519_scalar(
      from_hex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010")));  // L itself
  EXPECT_TRUE(is_canonical_ed25519_scalar(
      from_hex("ecd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010")));  // L - 1
}

}  // namespace
}  // namespace vesk
