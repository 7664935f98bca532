#include "install/launch_plan_digests.hpp"

#include "install/download_item.hpp"
#include "install/game_layout.hpp"
#include "install/metadata_files.hpp"
#include "install/rules.hpp"

namespace vesk::install {
namespace {

// The entry's "sha1" and "size" checked at rel, when the entry reads.
void add_entry(std::vector<RelativeDigestCheck>& checks, std::string rel, const nlohmann::json& entry) {
  if (const auto fields = read_entry_digest(entry, "")) {
    checks.push_back(RelativeDigestCheck{std::move(rel), std::string(fields->sha1), fields->size});
  }
}

}  // namespace

std::vector<RelativeDigestCheck> launch_plan_digest_checks(const nlohmann::json& document,
                                                           const LaunchPlanRequest& request) {
  std::vector<RelativeDigestCheck> checks;
  const auto& root = request.shared_dir;
  const auto& host = request.game_platform;
  if (const auto* libraries = find_member_at(document, "/libraries"); libraries != nullptr && libraries->is_array()) {
    for (const auto& library : *libraries) {
      const auto allowed = rules_allow(library, host);
      const auto* artifact = find_member_at(library, "/downloads/artifact");
      const auto* path = artifact != nullptr ? string_member(*artifact, "path") : nullptr;
      if (allowed && *allowed && path != nullptr && !is_skipped_native(*path, host)) {
        add_entry(checks, library_rel(*path), *artifact);
      }
    }
  }
  if (const auto* client = find_member_at(document, "/downloads/client")) {
    add_entry(checks, client_jar_rel(), *client);
  }
  if (const auto* logging = find_member_at(document, "/logging/client/file")) {
    if (const auto* id = string_member(*logging, "id")) {
      add_entry(checks, log_config_rel(*id), *logging);
    }
  }
  const auto* asset_index = find_member_at(document, "/assetIndex");
  const auto* id = asset_index != nullptr ? string_member(*asset_index, "id") : nullptr;
  if (id == nullptr) {
    return checks;
  }
  const std::string index_rel = asset_index_rel(*id);
  add_entry(checks, index_rel, *asset_index);
  const auto index = read_json_file(root, index_rel);
  const auto* objects = index ? find_member_at(*index, "/objects") : nullptr;
  if (objects == nullptr || !objects->is_object()) {
    return checks;
  }
  checks.reserve(checks.size() + objects->size());
  for (const auto& object : *objects) {
    const auto* hash = string_member(object, "hash");
    const auto size = as_unsigned(find_member_at(object, "/size"));
    if (hash == nullptr || !size || !is_sha1_text(*hash)) {
      continue;
    }
    checks.push_back(RelativeDigestCheck{asset_object_rel(*hash), *hash, size});
  }
  return checks;
}

}  // namespace vesk::install
