#pragma once
// Ed25519 (RFC 8032) signature check with raw keys through OpenSSL 3. Thread-safe.

#include <cstdint>
#include <span>

namespace vesk {

// False for a key that is not 32 bytes, a signature that is not 64 bytes, a key that is not
// the canonical encoding of a point or is of small order, a signature whose R is not the
// canonical encoding of a point or is of small order or whose S is not below the group order,
// or a failed check.
[[nodiscard]] bool ed25519_verify(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> signature,
                                  std::span<const std::uint8_t> message);

}  // namespace vesk
