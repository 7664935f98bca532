#include "install/blocked_content.hpp"

#include <fcntl.h>

#include <algorithm>

#include "install/file_digest.hpp"
#include "install/file_handle.hpp"

namespace vesk::install {

std::expected<void, std::string> check_blocked_content(const std::filesystem::path& path,
                                                       std::span<const std::string_view> blocked_sha256) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    return std::unexpected(last_io_error_text());
  }
  // Any 64-digit text selects SHA-256.
  static constexpr std::string_view sha256_selector("0000000000000000000000000000000000000000000000000000000000000000");
  const auto hash = hash_file_hex(std::move(file), sha256_selector);
  if (!hash) {
    return std::unexpected(hash.error());
  }
  if (std::ranges::find(blocked_sha256, std::string_view(hash->hex)) != blocked_sha256.end()) {
    return std::unexpected(std::string(blocked_content_text));
  }
  return {};
}

}  // namespace vesk::install
