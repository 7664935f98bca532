#pragma once
// Digests through OpenSSL 3 EVP. A Hasher is movable, not copyable, and used by one thread at a
// time; the free functions are thread-safe.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

enum class DigestKind { sha1, sha256, sha512, blake2b512 };

class Hasher {
 public:
  [[nodiscard]] static std::expected<Hasher, std::string> create(DigestKind kind);

  Hasher(Hasher&&) noexcept;
  Hasher& operator=(Hasher&&) noexcept;
  ~Hasher();

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view bytes);
  // Ends the hash; the hasher starts over afterwards.
  [[nodiscard]] std::vector<std::uint8_t> finish();
  [[nodiscard]] std::string finish_hex();  // lower case

  [[nodiscard]] DigestKind kind() const { return kind_; }

 private:
  struct Context;
  Hasher(DigestKind kind, std::unique_ptr<Context> context);

  DigestKind kind_;
  std::unique_ptr<Context> context_;
};

// 40 -> sha1, 64 -> sha256, 128 -> sha512; none for any other length.
[[nodiscard]] std::optional<DigestKind> digest_kind_for_hex_length(std::size_t length);

[[nodiscard]] std::expected<std::string, std::string> digest_hex(DigestKind kind, std::span<const std::uint8_t> bytes);
[[nodiscard]] std::expected<std::string, std::string> digest_hex(DigestKind kind, std::string_view bytes);

[[nodiscard]] std::string to_hex(std::span<const std::uint8_t> bytes);  // lower case
// Equal texts apart from ASCII letter case.
[[nodiscard]] bool hex_equal_ignore_case(std::string_view a, std::string_view b);

}  // namespace vesk
