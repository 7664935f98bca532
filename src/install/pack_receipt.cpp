#include "install/pack_receipt.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "install/file_handle.hpp"
#include "install/managed_pack_rules.hpp"
#include "install/server_pack_rules.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

// At most `limit` + 1 bytes, so an oversized file shows itself without being read whole.
std::optional<std::string> read_bounded(const std::filesystem::path& path, std::uint64_t limit) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!file.valid()) {
    return std::nullopt;
  }
  std::string text;
  std::vector<std::uint8_t> buffer(65536);
  while (text.size() <= limit) {
    const auto n = file.read_some(buffer);
    if (!n) {
      return std::nullopt;
    }
    if (*n == 0) {
      return text;
    }
    text.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> receipt_path(const std::filesystem::path& pack_root) {
  auto current = routines::safe_join(pack_root, receipt_rel_path);
  if (!current) {
    return std::nullopt;
  }
  struct stat info {};
  if (::stat(current->c_str(), &info) == 0) {
    return *current;
  }
  auto legacy = routines::safe_join(pack_root, legacy_receipt_rel_path);
  if (!legacy) {
    return std::nullopt;
  }
  return *legacy;
}

}  // namespace

std::optional<ModManifest> load_pack_receipt(const std::filesystem::path& pack_root, bool server_rules,
                                             const PackPolicy& policy) {
  const auto path = receipt_path(pack_root);
  if (!path) {
    return std::nullopt;
  }
  struct stat info {};
  // Regular files only: a pipe or device in its place would block or never end.
  if (::lstat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > max_receipt_bytes) {
    return std::nullopt;
  }
  const auto text = read_bounded(*path, max_receipt_bytes);
  if (!text || text->size() > max_receipt_bytes) {
    return std::nullopt;
  }
  auto manifest = read_mod_manifest(*text);
  if (!manifest) {
    return std::nullopt;
  }
  const auto valid = server_rules ? validate_server_pack(*manifest, policy) : validate_pack_manifest(*manifest, policy);
  if (!valid) {
    return std::nullopt;
  }
  return std::move(*manifest);
}

}  // namespace vesk::install
