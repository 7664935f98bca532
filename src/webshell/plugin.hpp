#pragma once
// A shell plugin: owns the commands "plugin:<name>|<command>", may put scripts into the
// application's pages and sees every run event first. Plugins are built on the main
// thread and called there; a command they accept may be answered from any thread.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "webshell/app_context.hpp"
#include "webshell/invocation.hpp"
#include "webshell/run_event.hpp"

namespace vesk::webshell {

struct PluginSetup {
  const AppConfig& config;
  const nlohmann::json& settings;  // this plugin's entry of the plugin settings, or null
  const AppHandle& app;
};

class Plugin {
 public:
  virtual ~Plugin() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;

  // Called once while the application is built; a failure fails the build.
  [[nodiscard]] virtual std::expected<void, std::string> initialize(const PluginSetup&) { return {}; }

  // A call the permission set has admitted. `command` is the part after '|', `scope`
  // the grant's scope (null when it has none). Return false for an unknown command and
  // leave the call untouched.
  virtual bool handle(std::string_view command, const CommandScope* scope, Invocation& call) = 0;

  // Scripts run at document start in the application's own top-level pages.
  [[nodiscard]] virtual std::vector<std::string> page_scripts() const { return {}; }

  virtual void on_event(const AppHandle&, const RunEvent&) {}
};

}  // namespace vesk::webshell
