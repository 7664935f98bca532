#pragma once
// The application's one window, fixed at build time.

#include <string_view>

#include "vesk/app_identity.hpp"

namespace vesk::config {

inline constexpr std::string_view main_window_label = "main";  // every permission grant names it
inline constexpr std::string_view main_window_url = "index.html";
inline constexpr std::string_view main_window_title = app::product_name;
inline constexpr int main_window_width = 1280;
inline constexpr int main_window_height = 900;
inline constexpr int main_window_min_width = 780;
inline constexpr int main_window_min_height = 650;

// The embedded page whose image is the default window icon.
inline constexpr std::string_view window_icon_asset = "/wendrel-icon.png";

// Development: the interface's local development server, and the folder whose built
// files are embedded (relative to the interface's project).
inline constexpr std::string_view dev_url = "http://localhost:5173/";
inline constexpr std::string_view frontend_dist = "../dist";

}  // namespace vesk::config
