#include "install/blocked_content.hpp"

#include <algorithm>

#include "install/file_digest.hpp"
#include "install/file_handle.hpp"
#include "platform/regular_file.hpp"

namespace vesk::install {

std::expected<void, std::string> check_blocked_content(const std::filesystem::path& path,
                                                       std::span<const std::string_view> blocked_sha256) {
  // Never waits on a pipe or device put in the file's place.
  auto opened = platform::RegularFile::open(path, platform::FileLinks::follow, max_file_bytes);
  if (!opened) {
    if (opened.error().kind == platform::ReadFailureKind::too_large) {
      return std::unexpected(std::string(file_over_limit_text));
    }
    return std::unexpected(opened.error().text());
  }
  FileHandle file(opened->release());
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
