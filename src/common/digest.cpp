#include "common/digest.hpp"

#include <openssl/evp.h>

#include <utility>

#include "common/ascii_case.hpp"

namespace vesk {

struct Hasher::Context {
  EVP_MD_CTX* ctx = nullptr;
  const EVP_MD* md = nullptr;
  ~Context() { EVP_MD_CTX_free(ctx); }
};

namespace {

const EVP_MD* algorithm(DigestKind kind) {
  switch (kind) {
    case DigestKind::sha1: return EVP_sha1();
    case DigestKind::sha256: return EVP_sha256();
    case DigestKind::sha512: return EVP_sha512();
    case DigestKind::blake2b512: return EVP_blake2b512();
  }
  return nullptr;
}

}  // namespace

Hasher::Hasher(DigestKind kind, std::unique_ptr<Context> context) : kind_(kind), context_(std::move(context)) {}
Hasher::Hasher(Hasher&&) noexcept = default;
Hasher& Hasher::operator=(Hasher&&) noexcept = default;
Hasher::~Hasher() = default;

std::expected<Hasher, std::string> Hasher::create(DigestKind kind) {
  auto context = std::make_unique<Context>();
  context->md = algorithm(kind);
  context->ctx = EVP_MD_CTX_new();
  if (context->md == nullptr || context->ctx == nullptr || EVP_DigestInit_ex(context->ctx, context->md, nullptr) != 1) {
    return std::unexpected(std::string("digest unavailable"));
  }
  return Hasher(kind, std::move(context));
}

void Hasher::update(std::span<const std::uint8_t> bytes) {
  if (!bytes.empty()) {
    EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size());
  }
}

void Hasher::update(std::string_view bytes) {
  update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> Hasher::finish() {
  std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_->ctx, out.data(), &length);
  out.resize(length);
  EVP_DigestInit_ex(context_->ctx, context_->md, nullptr);
  return out;
}

std::string Hasher::finish_hex() { return to_hex(finish()); }

std::optional<DigestKind> digest_kind_for_hex_length(std::size_t length) {
  switch (length) {
    case 40: return DigestKind::sha1;
    case 64: return DigestKind::sha256;
    case 128: return DigestKind::sha512;
    default: return std::nullopt;
  }
}

std::expected<std::string, std::string> digest_hex(DigestKind kind, std::span<const std::uint8_t> bytes) {
  auto hasher = Hasher::create(kind);
  if (!hasher) {
    return std::unexpected(hasher.error());
  }
  hasher->update(bytes);
  return hasher->finish_hex();
}

std::expected<std::string, std::string> digest_hex(DigestKind kind, std::string_view bytes) {
  return digest_hex(kind,
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0f]);
  }
  return out;
}

bool hex_equal_ignore_case(std::string_view a, std::string_view b) { return ascii_iequals(a, b); }

}  // namespace vesk
