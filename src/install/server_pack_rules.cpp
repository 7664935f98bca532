#include "install/server_pack_rules.hpp"

#include <algorithm>
#include <limits>

#include "install/mod_url.hpp"
#include "install/pack_entry_checks.hpp"

namespace vesk::install {
namespace {

bool digest_approved(const ModEntry& entry, const PackPolicy& policy) {
  if (entry.sha256) {
    return !entry.sha512 && is_hex_digest(entry.sha256, 64) &&
           std::ranges::find(policy.blocked_sha256, std::string_view(*entry.sha256)) == policy.blocked_sha256.end();
  }
  return is_hex_digest(entry.sha512, 128);
}

}  // namespace

std::expected<void, std::string> validate_server_pack(const ModManifest& manifest, const PackPolicy& policy) {
  const bool vanilla = manifest.fabric_version.empty() && manifest.files.empty();
  const bool fabric = manifest.fabric_version == "0.20.1" && manifest.files.size() <= max_server_pack_files;
  if (manifest.minecraft_version != "26.3" || manifest.test_only || !(vanilla || fabric)) {
    return std::unexpected(std::string(unsupported_server_pack_text));
  }
  PackEntryNames names;
  std::uint64_t total = 0;
  for (const auto& entry : manifest.files) {
    if (!digest_approved(entry, policy) || !names.admit(entry) || !is_allowed_mod_url(entry.url, policy.mod_cdn_host)) {
      return std::unexpected(std::string(unapproved_artifact_text));
    }
    if (entry.size > std::numeric_limits<std::uint64_t>::max() - total) {
      return std::unexpected(std::string(server_pack_overflow_text));
    }
    total += entry.size;
  }
  if (total > max_server_pack_bytes) {
    return std::unexpected(std::string(server_pack_size_limit_text));
  }
  return {};
}

}  // namespace vesk::install
