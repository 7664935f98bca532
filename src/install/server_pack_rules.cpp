#include "install/server_pack_rules.hpp"

#include <algorithm>
#include <limits>
#include <set>

#include "install/managed_pack_rules.hpp"
#include "install/mod_file_name.hpp"
#include "install/mod_url.hpp"

namespace vesk::install {
namespace {

bool is_hex_text(const std::string& text, std::size_t length) {
  return text.size() == length && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool digest_approved(const ModEntry& entry, const PackPolicy& policy) {
  if (entry.sha256) {
    return !entry.sha512 && is_hex_text(*entry.sha256, 64) &&
           std::ranges::find(policy.blocked_sha256, std::string_view(*entry.sha256)) == policy.blocked_sha256.end();
  }
  return entry.sha512 && is_hex_text(*entry.sha512, 128);
}

}  // namespace

std::expected<void, std::string> validate_server_pack(const ModManifest& manifest, const PackPolicy& policy) {
  const bool vanilla = manifest.fabric_version.empty() && manifest.files.empty();
  const bool fabric = manifest.fabric_version == "0.20.1" && manifest.files.size() <= max_server_pack_files;
  if (manifest.minecraft_version != "26.3" || manifest.test_only || !(vanilla || fabric)) {
    return std::unexpected(std::string(unsupported_server_pack_text));
  }
  std::set<std::string> seen;
  std::uint64_t total = 0;
  for (const auto& entry : manifest.files) {
    if (!digest_approved(entry, policy) || !is_valid_mod_file_name(entry.filename) ||
        !seen.insert(ascii_lower(entry.filename)).second || !is_allowed_mod_url(entry.url, policy.mod_cdn_host) ||
        entry.size < 1 || entry.size > max_mod_file_bytes) {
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
