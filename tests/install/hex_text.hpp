#pragma once
// Digest texts the installer tests expect: lower-case SHA-1 / SHA-256 of bytes, and
// the same text in capitals (digests are compared without regard to letter case).

#include <cctype>
#include <string>
#include <string_view>

#include "common/digest.hpp"

namespace vesk::install::testing {

inline std::string sha1_hex(std::string_view bytes) { return *digest_hex(DigestKind::sha1, bytes); }
inline std::string sha256_hex(std::string_view bytes) { return *digest_hex(DigestKind::sha256, bytes); }

inline std::string ascii_upper(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

}  // namespace vesk::install::testing
