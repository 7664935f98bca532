#include "install/pack_receipt.hpp"

#include <sys/stat.h>

#include <string>

#include "install/managed_pack_rules.hpp"
#include "install/server_pack_rules.hpp"
#include "platform/regular_file.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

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
  // Regular files only, links refused: a pipe or device in its place would block or never end.
  const auto text = platform::read_regular_file(*path, max_receipt_bytes, platform::FileLinks::refuse);
  if (!text) {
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
