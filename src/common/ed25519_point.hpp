#pragma once
// Checks on encoded Ed25519 points (RFC 8032, section 5.1.3) that the signature check needs
// and OpenSSL 3.0 does not make: a canonical encoding, and whether the point has small order
// (its multiple by the cofactor 8 is the neutral point). Pure functions, thread-safe.

#include <cstdint>
#include <span>

namespace vesk {

enum class Ed25519PointKind {
  invalid,      // not a canonical encoding of a point on the curve
  small_order,  // one of the eight points of order 1, 2, 4 or 8
  usable,       // any other point
};

// `encoded` must be 32 bytes (anything else is invalid).
[[nodiscard]] Ed25519PointKind classify_ed25519_point(std::span<const std::uint8_t> encoded);

// Whether the 32-byte little-endian scalar is below the group order L (RFC 8032's check on S).
[[nodiscard]] bool is_canonical_ed25519_scalar(std::span<const std::uint8_t> scalar);

}  // namespace vesk
