#pragma once
// Rule lists of game libraries and launch arguments, answered for the system of a game
// platform record (its OS name, architecture and version text; never the machine itself)
// with no optional features enabled. Pure functions, thread-safe.

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/game_platform.hpp"

namespace vesk::install {

// True when the entry's "rules" allow it on the record's system (last matching rule wins;
// an absent list allows, an empty one denies). Every rule's action and every
// condition is evaluated, so a malformed rule fails even after a decision.
[[nodiscard]] std::expected<bool, std::string> rules_allow(const nlohmann::json& entry,
                                                           const platform::GamePlatform& host);

// Calls `visit` for each entry of the list that its rules allow, in list order. The
// first failure, of a rule list or of `visit`, ends the walk and is returned.
using AllowedEntryVisitor = std::function<std::expected<void, std::string>(const nlohmann::json&)>;
[[nodiscard]] std::expected<void, std::string> for_each_allowed(const nlohmann::json::array_t& entries,
                                                                const platform::GamePlatform& host,
                                                                const AllowedEntryVisitor& visit);

// Native archives for the record's other processors, by its refused suffixes (exact,
// case-sensitive): skipped, and so not wanted.
[[nodiscard]] bool is_wanted_library(std::string_view path, const platform::GamePlatform& host);
[[nodiscard]] bool is_skipped_native(std::string_view path, const platform::GamePlatform& host);
// An archive of this system's natives (the record's native suffix).
[[nodiscard]] bool is_native_archive(std::string_view path, const platform::GamePlatform& host);

}  // namespace vesk::install
