#include "install/fabric_profile.hpp"

#include "common/digest.hpp"
#include "install/canonical_json.hpp"

namespace vesk::install {

std::string canonical_profile_sha256(const nlohmann::json& profile) {
  const std::string text = canonical_json_text(profile);
  auto hex = digest_hex(DigestKind::sha256, std::string_view(text));
  // SHA-256 is always available; an empty text can never equal a pin.
  return hex ? std::move(*hex) : std::string();
}

bool fabric_profile_matches_pin(const nlohmann::json& profile, std::string_view pinned_sha256) {
  return canonical_profile_sha256(profile) == pinned_sha256;
}

std::optional<nlohmann::json> filter_pinned_fabric_profile(std::optional<nlohmann::json> profile,
                                                           std::string_view pinned_sha256) {
  if (profile && fabric_profile_matches_pin(*profile, pinned_sha256)) {
    return profile;
  }
  return std::nullopt;
}

void remove_profile_time_fields(nlohmann::json& profile) {
  if (profile.is_object()) {
    profile.erase("time");
    profile.erase("releaseTime");
  }
}

std::expected<void, std::string> require_pinned_profile(nlohmann::json& profile, std::string_view pinned_sha256,
                                                        std::string_view digest_differs_text) {
  if (!profile.is_object()) {
    return std::unexpected(std::string("Invalid Fabric profile"));
  }
  remove_profile_time_fields(profile);
  if (!fabric_profile_matches_pin(profile, pinned_sha256)) {
    return std::unexpected(std::string(digest_differs_text));
  }
  return {};
}

}  // namespace vesk::install
