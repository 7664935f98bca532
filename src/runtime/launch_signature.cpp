#include "runtime/launch_signature.hpp"

#include <cstdint>
#include <span>

#include "common/base64.hpp"
#include "common/ed25519.hpp"

namespace vesk::runtime {

std::expected<void, std::string> verify_launch_signature(std::string_view document, std::string_view signature,
                                                         std::string_view public_key) {
  auto signature_bytes = base64_decode(signature);
  if (!signature_bytes) {
    return std::unexpected(std::move(signature_bytes.error()));
  }
  auto key_bytes = base64_decode(public_key);
  if (!key_bytes) {
    return std::unexpected(std::move(key_bytes.error()));
  }
  const std::span message(reinterpret_cast<const std::uint8_t*>(document.data()), document.size());
  if (!ed25519_verify(*key_bytes, *signature_bytes, message)) {
    return std::unexpected(std::string(invalid_manifest_signature_text));
  }
  return {};
}

}  // namespace vesk::runtime
