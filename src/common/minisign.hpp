#pragma once
// minisign public keys, signatures and their verification (Ed25519 through OpenSSL 3).
// Keys and signatures are plain values, thread-safe to share; a MinisignVerifier is used by one
// thread at a time.
//
// Public key text: the two-line key file ("untrusted comment: ..." and the base64 key line of
// "Ed" + 8-byte key id + 32-byte key), the base64 of that file, or the key line alone.
// Signature text: the four-line signature file (untrusted comment, base64 of algorithm + key id +
// 64-byte signature, "trusted comment: ..." and the base64 global signature over the signature
// bytes followed by the trusted comment text), or the base64 of that file.
// Algorithm "Ed" signs the file itself; "ED" signs the BLAKE2b-512 digest of the file.
//
// Failure texts: "Invalid minisign public key", "Invalid minisign signature", "Unsupported signature
// algorithm", "The signature was made with another key (key id <sig>, expected <key>)", "Invalid
// signature" (the file does not match) and "Invalid trusted comment signature".

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};

  [[nodiscard]] static std::expected<MinisignPublicKey, std::string> parse(std::string_view text);
  // The key id as minisign prints it: 16 upper-case hex digits of the little-endian number.
  [[nodiscard]] std::string key_id_text() const;
};

struct MinisignSignature {
  bool prehashed = true;  // "ED"; false for the legacy "Ed"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};

  [[nodiscard]] static std::expected<MinisignSignature, std::string> parse(std::string_view text);
};

// Checks the key id, the file's signature and the trusted comment's signature, in that order.
[[nodiscard]] std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                               const MinisignSignature& signature,
                                                               std::span<const std::uint8_t> data);

// Streams a file through the check: prehashed signatures hash as they go, legacy ones keep the bytes.
class MinisignVerifier {
 public:
  [[nodiscard]] static std::expected<MinisignVerifier, std::string> create(MinisignPublicKey key,
                                                                           MinisignSignature signature);
  MinisignVerifier(MinisignVerifier&&) noexcept;
  MinisignVerifier& operator=(MinisignVerifier&&) noexcept;
  ~MinisignVerifier();

  void update(std::span<const std::uint8_t> bytes);
  [[nodiscard]] std::expected<void, std::string> finish();

 private:
  struct State;
  explicit MinisignVerifier(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The version a signature was made for: the value of a "version:" field of the trusted comment,
// whose fields are separated by tabs ("timestamp:1700000000\tfile:app.zip\tversion:0.1.61").
// None when the comment names no version or an empty one.
[[nodiscard]] std::optional<std::string> signed_version(const MinisignSignature& signature);

}  // namespace vesk
