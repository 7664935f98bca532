#pragma once
// What an application hands the shell to be built: its configuration, the permission
// set, the embedded interface files and the window icon. A plain value; build it on any
// thread, then move it into AppBuilder::build.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/capability.hpp"
#include "webshell/embedded_assets.hpp"
#include "webshell/invocation.hpp"

namespace vesk::webshell {

struct WindowConfig {
  std::string label;  // names the window in permission grants
  std::string url;    // a page of the embedded files, e.g. "index.html"
  std::string title;
  int width = 800;  // logical pixels
  int height = 600;
  std::optional<int> min_width;
  std::optional<int> min_height;
};

struct AppConfig {
  std::string product_name;
  std::string identifier;  // names the data folder below the roaming application data
  std::string version;
  std::vector<WindowConfig> windows;
  // Settings by plugin name; a plugin without an entry gets null.
  nlohmann::json plugin_settings = nlohmann::json::object();
};

struct AppContext {
  AppConfig config;
  Capability capability;
  const AssetTable* assets = nullptr;  // must outlive the application
  Bytes default_icon;                  // an image file (PNG); empty: no icon
};

}  // namespace vesk::webshell
