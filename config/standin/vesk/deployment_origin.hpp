#pragma once
// Stand-in deployment (./scripts/run.sh, -DVESK_DEPLOYMENT=standin in build-run/): the
// production values except the Core API, which is the local stand-in (tests/standin) on
// its default port. It says so at start and in its title.

#include <string_view>

namespace vesk::deployment {

inline constexpr std::string_view name = "stand-in";
inline constexpr std::string_view purpose = "local runs only";
// The stand-in Core API started by ./scripts/run.sh.
inline constexpr std::string_view core_api_origin = "http://127.0.0.1:3000";

}  // namespace vesk::deployment
