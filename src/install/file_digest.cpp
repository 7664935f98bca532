#include "install/file_digest.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <span>
#include <vector>

#include "common/digest.hpp"
#include "platform/regular_file.hpp"

namespace vesk::install {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_file_digest_text(std::string_view digest) {
  if (digest.size() != 40 && digest.size() != 64) {
    return false;
  }
  for (const char c : digest) {
    if (!is_hex_digit(c)) {
      return false;
    }
  }
  return true;
}

bool is_sha1_text(std::string_view digest) { return digest.size() == 40 && is_file_digest_text(digest); }

bool digest_equals(std::string_view computed, std::string_view expected) {
  if (computed.size() != expected.size()) {
    return false;
  }
  for (std::size_t i = 0; i < computed.size(); ++i) {
    if (ascii_lower(computed[i]) != ascii_lower(expected[i])) {
      return false;
    }
  }
  return true;
}

std::expected<FileHash, std::string> hash_file_hex(FileHandle file, std::string_view digest, std::uint64_t limit) {
  if (!is_file_digest_text(digest)) {
    return std::unexpected(std::string("Neplatný kontrolní součet"));
  }
  auto hasher = Hasher::create(digest.size() == 40 ? DigestKind::sha1 : DigestKind::sha256);
  if (!hasher) {
    return std::unexpected(hasher.error());
  }
  std::vector<std::uint8_t> buffer(io_piece_bytes);
  std::uint64_t total = 0;
  for (;;) {
    const auto n = file.read_some(buffer);
    if (!n) {
      return std::unexpected(n.error());
    }
    if (*n == 0) {
      break;
    }
    total += *n;
    if (total > limit) {
      return std::unexpected(std::string(file_over_limit_text));
    }
    hasher->update(std::span<const std::uint8_t>(buffer.data(), *n));
  }
  return FileHash{hasher->finish_hex(), total};
}

bool file_matches_digest(const std::filesystem::path& path, std::string_view digest, std::optional<std::uint64_t> size,
                         std::uint64_t limit) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  // A size that differs can never match; spare the read.
  if (size && static_cast<std::uint64_t>(info.st_size) != *size) {
    return false;
  }
  // A file already past the limit is refused by its size, unread.
  auto opened = platform::RegularFile::open(path, platform::FileLinks::refuse, limit);
  if (!opened) {
    return false;
  }
  FileHandle file(opened->release());
  const auto hash = hash_file_hex(std::move(file), digest, limit);
  if (!hash) {
    return false;
  }
  return digest_equals(hash->hex, digest) && (!size || hash->bytes == *size);
}

}  // namespace vesk::install
