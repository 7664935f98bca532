#pragma once
// Loopback deployment (tests only): which deployment this is and the suite's stand-in Core API.

#include <string_view>

#include "vesk/loopback_material.hpp"

namespace vesk::deployment {

inline constexpr std::string_view name = "loopback";
inline constexpr std::string_view purpose = "tests only";
inline constexpr std::string_view core_api_origin = loopback::core_api_origin;

}  // namespace vesk::deployment
