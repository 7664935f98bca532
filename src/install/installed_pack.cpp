#include "install/installed_pack.hpp"

#include <sys/stat.h>

#include "install/metadata_files.hpp"
#include "install/pack_receipt.hpp"
#include "install/pack_verification.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

// Exists (links followed) and is not a folder.
bool is_file(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> installed_test_release(const std::filesystem::path& pack_root) {
  const auto profile = read_json_file(pack_root, test_release_profile_rel);
  if (!profile || !profile->is_object()) {
    return std::nullopt;
  }
  const auto version = profile->find("version");
  if (version == profile->end() || !version->is_string() || version->get_ref<const std::string&>() != test_release_id) {
    return std::nullopt;
  }
  if (!is_file(pack_root / "game/versions/1.21.1/1.21.1.jar") ||
      !is_file(pack_root / "java/temurin-21/Contents/Home/bin/java")) {
    return std::nullopt;
  }
  return std::string(test_release_id);
}

std::optional<std::string> installed_pack_version(const std::filesystem::path& pack_root, const PackPolicy& policy) {
  auto release = installed_test_release(pack_root);
  if (!release) {
    return std::nullopt;
  }
  const auto receipt = load_pack_receipt(pack_root, false, policy);
  if (!receipt) {
    return release;
  }
  const auto mods = routines::safe_join(pack_root, "game/mods");
  if (!mods) {
    return release;
  }
  const auto verification = verify_pack_files(*mods, receipt->files);
  if (!verification || !verification->all_verified) {
    return release;
  }
  return receipt->version;
}

}  // namespace vesk::install
