#include "common/ed25519.hpp"

#include <openssl/evp.h>

#include <memory>

#include "common/ed25519_point.hpp"

namespace vesk {

bool ed25519_verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> signature,
                    std::span<const std::uint8_t> message) {
  if (public_key.size() != 32 || signature.size() != 64) {
    return false;
  }
  // OpenSSL 3.0 takes any 32 bytes as a key and any R: a small-order key with R the neutral
  // point and S = 0 verifies for a quarter of all messages. Strict checks come first.
  if (classify_ed25519_point(public_key) != Ed25519PointKind::usable ||
      classify_ed25519_point(signature.first(32)) != Ed25519PointKind::usable ||
      !is_canonical_ed25519_scalar(signature.subspan(32))) {
    return false;
  }
  const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()), &EVP_PKEY_free);
  if (!key) {
    return false;
  }
  const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return false;
  }
  // An empty message still needs a valid pointer.
  static const std::uint8_t empty = 0;
  const std::uint8_t* data = message.empty() ? &empty : message.data();
  return EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), data, message.size()) == 1;
}

}  // namespace vesk
