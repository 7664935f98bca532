#include "install/download_validators.hpp"

#include "install/file_digest.hpp"

namespace vesk::install {

std::string integrity_mismatch_text(std::string_view rel) { return "Nesouhlasí integrita souboru " + std::string(rel); }

std::expected<void, std::string> SizeValidator::accept(std::span<const std::uint8_t> chunk) {
  received_ += chunk.size();
  if (received_ > limit_) {
    return std::unexpected(std::string("Stažený soubor je příliš velký"));
  }
  return {};
}

std::expected<void, std::string> SizeValidator::finish() {
  if (expected_ && received_ != *expected_) {
    return std::unexpected(integrity_mismatch_text(rel_));
  }
  return {};
}

std::expected<DigestValidator, std::string> DigestValidator::create(std::string_view expected_digest, std::string rel) {
  auto hasher = Hasher::create(expected_digest.size() == 40 ? DigestKind::sha1 : DigestKind::sha256);
  if (!hasher) {
    return std::unexpected(hasher.error());
  }
  return DigestValidator(std::move(*hasher), std::string(expected_digest), std::move(rel));
}

std::expected<void, std::string> DigestValidator::accept(std::span<const std::uint8_t> chunk) {
  hasher_.update(chunk);
  return {};
}

std::expected<void, std::string> DigestValidator::finish() {
  if (!digest_equals(hasher_.finish_hex(), expected_)) {
    return std::unexpected(integrity_mismatch_text(rel_));
  }
  return {};
}

}  // namespace vesk::install
