#include "common/ed25519_point.hpp"

#include <openssl/bn.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace vesk {
namespace {

// Big-number arithmetic modulo p = 2^255 - 19 through OpenSSL's BIGNUM: these checks run once
// per signature, so clarity wins over speed.
struct BnFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
struct BnCtxFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

Bn new_bn() { return Bn(BN_new()); }

Bn from_little_endian(std::span<const std::uint8_t> bytes) {
  return Bn(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
}

Bn from_decimal(const char* text) {
  BIGNUM* n = nullptr;
  if (BN_dec2bn(&n, text) == 0) return nullptr;
  return Bn(n);
}

class Field {
 public:
  Field() : ctx_(BN_CTX_new()), p_(new_bn()), d_(new_bn()) {
    ok_ = ctx_ && p_ && d_ && BN_set_bit(p_.get(), 255) == 1 && BN_sub_word(p_.get(), 19) == 1;
    // d = -121665 / 121666 (mod p).
    Bn numerator = from_decimal("121665");
    Bn denominator = from_decimal("121666");
    ok_ = ok_ && numerator && denominator &&
          BN_mod_inverse(denominator.get(), denominator.get(), p_.get(), ctx_.get()) &&
          BN_mod_mul(d_.get(), numerator.get(), denominator.get(), p_.get(), ctx_.get()) == 1 &&
          BN_mod_sub(d_.get(), p_.get(), d_.get(), p_.get(), ctx_.get()) == 1;
  }

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const BIGNUM* p() const { return p_.get(); }
  [[nodiscard]] const BIGNUM* d() const { return d_.get(); }

  Bn mul(const BIGNUM* a, const BIGNUM* b) { return apply(BN_mod_mul, a, b); }
  Bn add(const BIGNUM* a, const BIGNUM* b) { return apply(BN_mod_add, a, b); }
  Bn sub(const BIGNUM* a, const BIGNUM* b) { return apply(BN_mod_sub, a, b); }
  Bn inverse(const BIGNUM* a) {
    Bn out = new_bn();
    if (!out || !BN_mod_inverse(out.get(), a, p_.get(), ctx_.get())) return nullptr;
    return out;
  }
  // A square root, or null when `a` is not a square modulo p.
  Bn sqrt(const BIGNUM* a) {
    Bn out(BN_mod_sqrt(nullptr, a, p_.get(), ctx_.get()));
    if (!out) return nullptr;
    // BN_mod_sqrt may answer for a non-square without noticing; check the answer.
    Bn square = mul(out.get(), out.get());
    if (!square || BN_cmp(square.get(), a) != 0) return nullptr;
    return out;
  }
  Bn word(unsigned long w) {
    Bn out = new_bn();
    if (!out || BN_set_word(out.get(), w) != 1) return nullptr;
    return out;
  }

 private:
  template <typename Op>
  Bn apply(Op op, const BIGNUM* a, const BIGNUM* b) {
    Bn out = new_bn();
    if (!out || !a || !b || op(out.get(), a, b, p_.get(), ctx_.get()) != 1) return nullptr;
    return out;
  }

  std::unique_ptr<BN_CTX, BnCtxFree> ctx_;
  Bn p_;
  Bn d_;
  bool ok_ = false;
};

struct Point {
  Bn x;
  Bn y;
};

// 2P on -x^2 + y^2 = 1 + d x^2 y^2 with the affine addition law, which is complete here
// (d is not a square), so no case needs special handling.
std::optional<Point> twice(Field& f, const Point& point) {
  Bn xx = f.mul(point.x.get(), point.x.get());
  Bn yy = f.mul(point.y.get(), point.y.get());
  Bn xy = f.mul(point.x.get(), point.y.get());
  if (!xx || !yy || !xy) return std::nullopt;
  Bn dxxyy = f.mul(f.d(), f.mul(xx.get(), yy.get()).get());
  Bn one = f.word(1);
  if (!dxxyy || !one) return std::nullopt;
  Bn x_inverse = f.inverse(f.add(one.get(), dxxyy.get()).get());
  Bn y_inverse = f.inverse(f.sub(one.get(), dxxyy.get()).get());
  if (!x_inverse || !y_inverse) return std::nullopt;
  Point out{f.mul(f.add(xy.get(), xy.get()).get(), x_inverse.get()),
            f.mul(f.add(yy.get(), xx.get()).get(), y_inverse.get())};
  if (!out.x || !out.y) return std::nullopt;
  return out;
}

}  // namespace

Ed25519PointKind classify_ed25519_point(std::span<const std::uint8_t> encoded) {
  if (encoded.size() != 32) return Ed25519PointKind::invalid;
  Field f;
  if (!f.ok()) return Ed25519PointKind::invalid;
  std::array<std::uint8_t, 32> y_bytes{};
  std::copy(encoded.begin(), encoded.end(), y_bytes.begin());
  const bool x_odd = (y_bytes[31] & 0x80) != 0;
  y_bytes[31] &= 0x7f;
  Bn y = from_little_endian(y_bytes);
  // y must be below p: the encodings of p .. 2^255 - 1 are non-canonical.
  if (!y || BN_cmp(y.get(), f.p()) >= 0) return Ed25519PointKind::invalid;
  // x^2 = (y^2 - 1) / (d y^2 + 1).
  Bn yy = f.mul(y.get(), y.get());
  Bn one = f.word(1);
  if (!yy || !one) return Ed25519PointKind::invalid;
  Bn u = f.sub(yy.get(), one.get());
  Bn v = f.add(f.mul(f.d(), yy.get()).get(), one.get());
  if (!u || !v) return Ed25519PointKind::invalid;
  Bn v_inverse = f.inverse(v.get());
  if (!v_inverse) return Ed25519PointKind::invalid;
  Bn xx = f.mul(u.get(), v_inverse.get());
  if (!xx) return Ed25519PointKind::invalid;
  Bn x = f.sqrt(xx.get());
  if (!x) return Ed25519PointKind::invalid;
  // x = 0 has no odd twin: a set sign bit there is a non-canonical encoding.
  if (BN_is_zero(x.get()) && x_odd) return Ed25519PointKind::invalid;
  if ((BN_is_odd(x.get()) == 1) != x_odd) {
    x = f.sub(f.p(), x.get());
    if (!x) return Ed25519PointKind::invalid;
  }
  std::optional<Point> point = Point{std::move(x), std::move(y)};
  for (int i = 0; i < 3 && point; ++i) point = twice(f, *point);
  if (!point) return Ed25519PointKind::invalid;
  const bool neutral = BN_is_zero(point->x.get()) && BN_is_one(point->y.get());
  return neutral ? Ed25519PointKind::small_order : Ed25519PointKind::usable;
}

bool is_canonical_ed25519_scalar(std::span<const std::uint8_t> scalar) {
  if (scalar.size() != 32) return false;
  // L = 2^252 + 27742317777372353535851937790883648493.
  Bn order = from_decimal("7237005577332262213973186563042994240857116359379907606001950938285454250989");
  Bn value = from_little_endian(scalar);
  return order && value && BN_cmp(value.get(), order.get()) < 0;
}

}  // namespace vesk
