#pragma once
// Rule lists of game libraries and launch arguments, answered for the one system the
// launcher supports: Windows 10 on x86-64 with no optional features. Pure functions,
// thread-safe.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vesk::install {

// The operating-system version text every rule is evaluated against: "10.0".
[[nodiscard]] std::string host_os_version();

// True when the entry's "rules" allow it on the fixed host (last matching rule wins;
// an absent list allows, an empty one denies). Every rule's action and every
// condition is evaluated, so a malformed rule fails even after a decision.
[[nodiscard]] std::expected<bool, std::string> rules_allow(const nlohmann::json& entry, std::string_view os_version);

// Calls `visit` for each entry of the list that its rules allow, in list order. The
// first failure, of a rule list or of `visit`, ends the walk and is returned.
using AllowedEntryVisitor = std::function<std::expected<void, std::string>(const nlohmann::json&)>;
[[nodiscard]] std::expected<void, std::string> for_each_allowed(const nlohmann::json::array_t& entries,
                                                                std::string_view os_version,
                                                                const AllowedEntryVisitor& visit);

// Native archives for other processors: "-natives-windows-arm64.jar" and
// "-natives-windows-x86.jar" (exact, case-sensitive suffixes).
[[nodiscard]] bool is_wanted_library(std::string_view path);
[[nodiscard]] bool is_skipped_native(std::string_view path);

}  // namespace vesk::install
