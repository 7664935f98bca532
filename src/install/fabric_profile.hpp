#pragma once
// The loader profile's pin: SHA-256 over its canonical text. Pure functions, thread-safe.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vesk::install {

// Lower-case hex SHA-256 of the canonical text.
[[nodiscard]] std::string canonical_profile_sha256(const nlohmann::json& profile);

// The value is hashed as given; removing "time" and "releaseTime" is the caller's business.
[[nodiscard]] bool fabric_profile_matches_pin(const nlohmann::json& profile, std::string_view pinned_sha256);

// The value when present and matching the pin, else none.
[[nodiscard]] std::optional<nlohmann::json> filter_pinned_fabric_profile(std::optional<nlohmann::json> profile,
                                                                         std::string_view pinned_sha256);

// Drops the members the loader's metadata host refreshes on every answer.
void remove_profile_time_fields(nlohmann::json& profile);

// A loader profile read from the loader's host or from disk: "Invalid Fabric profile"
// unless it is an object; its time fields are dropped and the rest must match the pin,
// else the caller's own text.
[[nodiscard]] std::expected<void, std::string> require_pinned_profile(nlohmann::json& profile,
                                                                      std::string_view pinned_sha256,
                                                                      std::string_view digest_differs_text);

}  // namespace vesk::install
