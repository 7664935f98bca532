#pragma once
// The shell plugins the application registers, in this order. Only the updater has
// settings (vesk/updater.hpp); the others use their defaults.

#include <array>
#include <string_view>

namespace vesk::config {

inline constexpr std::array<std::string_view, 3> plugin_order = {"fs", "opener", "updater"};

}  // namespace vesk::config
