#pragma once
// The opener plugin: "plugin:opener|open_url" and "plugin:opener|open_path" hand a URL or
// a folder inside the grant's scope to the desktop's default handler (GIO). Its page
// script turns link clicks that would open a new window into open_url calls.
// Used on the main thread.

#include <expected>
#include <functional>
#include <string>

#include "webshell/plugin.hpp"

namespace vesk::webshell {

// Opens a URI with the default handler; the GIO one unless a test gives its own.
using UriLauncher = std::function<std::expected<void, std::string>(const std::string& uri)>;

[[nodiscard]] std::expected<void, std::string> launch_with_default_handler(const std::string& uri);

class OpenerPlugin final : public Plugin {
 public:
  explicit OpenerPlugin(UriLauncher launcher = launch_with_default_handler) : launcher_(std::move(launcher)) {}
  [[nodiscard]] std::string_view name() const override { return "opener"; }
  bool handle(std::string_view command, const CommandScope* scope, Invocation& call) override;
  [[nodiscard]] std::vector<std::string> page_scripts() const override;

 private:
  UriLauncher launcher_;
};

// The link-click script on its own, for tests.
std::string opener_click_script();

}  // namespace vesk::webshell
