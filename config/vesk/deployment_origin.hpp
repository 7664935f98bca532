#pragma once
// Which deployment this build is and the Core API origin it talks to. Nothing here is read
// from the environment at run time.

#include <string_view>

namespace vesk::deployment {

inline constexpr std::string_view name = "production";
// What a build that is not the product is for, said at start (unused here).
inline constexpr std::string_view purpose = "players";
// Origin of the Core API as the native side sees it: "https://" and a host, no path.
// PLACEHOLDER: the maker's origin is not known here, so the value fails closed (no host under
// .invalid resolves) rather than falling back to plain HTTP on this machine.
inline constexpr std::string_view core_api_origin = "https://api.poltaru.invalid";

}  // namespace vesk::deployment
