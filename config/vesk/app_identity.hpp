#pragma once
// The application's identity, fixed at build time.

#include <string_view>

namespace vesk::app {

inline constexpr std::string_view product_name = "Wendrel Vesk";
inline constexpr std::string_view executable_name = "PoltaruVesk";
inline constexpr std::string_view version = "0.1.60";
inline constexpr std::string_view identifier = "net.poltaru.vesk.windows";
inline constexpr std::string_view user_agent = "POLTARU-Vesk/0.1.60";

}  // namespace vesk::app
