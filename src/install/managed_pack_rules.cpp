#include "install/managed_pack_rules.hpp"

#include <algorithm>
#include <optional>
#include <span>

#include "install/mod_file_name.hpp"
#include "install/mod_url.hpp"
#include "install/pack_entry_checks.hpp"

namespace vesk::install {
namespace {

enum class PackKind { production, test, test_only };

bool is_listed(std::span<const std::string_view> list, std::string_view digest) {
  return std::ranges::find(list, digest) != list.end();
}

bool production_entry_approved(const ModEntry& entry, const PackPolicy& policy) {
  const auto jar = std::ranges::find_if(policy.maker_jars,
                                        [&](const auto& pin) { return pin.file_name == entry.filename; });
  const bool maker_route = jar != policy.maker_jars.end() && entry.sha256 == std::optional<std::string>(jar->sha256) &&
                           entry.url == std::string(maker_download_path) + entry.filename;
  if (!maker_route && !is_allowed_mod_url(entry.url, policy.mod_cdn_host)) {
    return false;
  }
  // Blocked digests are caught in any letter case.
  if (!entry.sha256 || is_listed(policy.blocked_sha256, ascii_lower(*entry.sha256))) {
    return false;
  }
  return is_hex_digest(entry.sha256, 64) && !entry.sha512;
}

bool test_entry_approved(const ModEntry& entry, std::string_view version) {
  return entry.url ==
             std::string(test_artifact_path) + std::string(version) + "/" + encode_plus_in_name(entry.filename) &&
         is_hex_digest(entry.sha256, 64) && !entry.sha512;
}

bool test_only_entry_approved(const ModEntry& entry, const PackPolicy& policy) {
  if (entry.filename != test_only_pack_file) {
    return false;
  }
  const auto segments = cdn_path_segments(entry.url, policy.mod_cdn_host);
  if (!segments || (*segments)[0] != "data" || (*segments)[1] != test_only_pack_project ||
      (*segments)[2] != "versions" || (*segments)[3] != test_only_pack_file_version ||
      ((*segments)[4] != entry.filename && (*segments)[4] != encode_plus_in_name(entry.filename))) {
    return false;
  }
  return is_hex_digest(entry.sha512, 128) && !entry.sha256;
}

std::optional<PackKind> pack_kind(const ModManifest& manifest) {
  if (manifest.minecraft_version == "1.21.1") {
    if (manifest.fabric_version != "0.16.14") {
      return std::nullopt;
    }
    return manifest.test_only ? PackKind::test_only : PackKind::test;
  }
  if (manifest.minecraft_version == "26.3" && manifest.fabric_version == "0.20.1" && !manifest.test_only) {
    return PackKind::production;
  }
  return std::nullopt;
}

}  // namespace

bool is_three_number_version(std::string_view version) {
  int parts = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = version.find('.', start);
    const std::string_view part = version.substr(start,
                                                 dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || part.size() > 8 || !std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; }) ||
        (part.size() > 1 && part.front() == '0')) {
      return false;
    }
    ++parts;
    if (dot == std::string_view::npos) {
      return parts == 3;
    }
    start = dot + 1;
  }
}

std::expected<void, std::string> validate_pack_manifest(const ModManifest& manifest, const PackPolicy& policy) {
  const auto kind = pack_kind(manifest);
  if (!kind || manifest.files.empty() || manifest.files.size() > max_managed_pack_files) {
    return std::unexpected(std::string(unsupported_pack_text));
  }
  if (*kind == PackKind::test_only ? (manifest.version != test_only_pack_version || manifest.files.size() != 1)
                                   : !is_three_number_version(manifest.version)) {
    return std::unexpected(std::string(unsupported_pack_text));
  }
  PackEntryNames names;
  std::uint64_t total = 0;
  for (const auto& entry : manifest.files) {
    const bool approved = *kind == PackKind::production ? production_entry_approved(entry, policy)
                          : *kind == PackKind::test     ? test_entry_approved(entry, manifest.version)
                                                        : test_only_entry_approved(entry, policy);
    if (!names.admit(entry) || !approved) {
      return std::unexpected(std::string(invalid_pack_entry_text));
    }
    total += entry.size;
    if (total > max_managed_pack_bytes) {
      return std::unexpected(std::string(pack_size_limit_text));
    }
  }
  return {};
}

}  // namespace vesk::install
