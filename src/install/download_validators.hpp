#pragma once
// Checks a download's body while it streams: each validator sees every chunk before
// it is written and gives its verdict at the end. Used by one download (one thread).

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/digest.hpp"

namespace vesk::install {

class ChunkValidator {
 public:
  virtual ~ChunkValidator() = default;
  // Refusing a chunk stops the transfer; the chunk is not written.
  [[nodiscard]] virtual std::expected<void, std::string> accept(std::span<const std::uint8_t> chunk) = 0;
  [[nodiscard]] virtual std::expected<void, std::string> finish() = 0;
};

// Refuses the chunk that takes the body past the limit (the expected size, or the
// file cap when no size is known); at the end the body must have the expected size.
class SizeValidator final : public ChunkValidator {
 public:
  SizeValidator(std::optional<std::uint64_t> expected_size, std::uint64_t cap, std::string rel)
      : expected_(expected_size), limit_(expected_size.value_or(cap)), rel_(std::move(rel)) {}
  [[nodiscard]] std::expected<void, std::string> accept(std::span<const std::uint8_t> chunk) override;
  [[nodiscard]] std::expected<void, std::string> finish() override;
  [[nodiscard]] std::uint64_t received() const { return received_; }

 private:
  std::optional<std::uint64_t> expected_;
  std::uint64_t limit_;
  std::string rel_;
  std::uint64_t received_ = 0;
};

// Hashes the body (SHA-1 for 40 digits, SHA-256 otherwise); at the end it must equal
// the expected digest without regard to letter case.
class DigestValidator final : public ChunkValidator {
 public:
  [[nodiscard]] static std::expected<DigestValidator, std::string> create(std::string_view expected_digest,
                                                                          std::string rel);
  [[nodiscard]] std::expected<void, std::string> accept(std::span<const std::uint8_t> chunk) override;
  [[nodiscard]] std::expected<void, std::string> finish() override;

 private:
  DigestValidator(Hasher hasher, std::string expected, std::string rel)
      : hasher_(std::move(hasher)), expected_(std::move(expected)), rel_(std::move(rel)) {}
  Hasher hasher_;
  std::string expected_;
  std::string rel_;
};

[[nodiscard]] std::string integrity_mismatch_text(std::string_view rel);

}  // namespace vesk::install
