#pragma once
// Ed25519 check of a signed launch document: the signature (standard base64 with
// padding) over exactly the document's UTF-8 bytes, with the built-in public key. Pure
// function, thread-safe.

#include <expected>
#include <string>
#include <string_view>

#include "vesk/deployment.hpp"

namespace vesk::runtime {

inline constexpr std::string_view invalid_manifest_signature_text = "Invalid Wendrel manifest signature";

// Failures: the base64 decoder's text for a malformed signature or key, else
// invalid_manifest_signature_text (wrong lengths included). `public_key` is base64 too.
[[nodiscard]] std::expected<void, std::string> verify_launch_signature(
    std::string_view document, std::string_view signature,
    std::string_view public_key = deployment::launch_document_key);

}  // namespace vesk::runtime
