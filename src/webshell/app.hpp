#pragma once
// The desktop web-view shell: an application builder, the built application and its
// event loop. GTK 3 + WebKitGTK underneath, hidden behind this interface.
// UI-thread-only: build and run on the process's main thread.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "webshell/app_context.hpp"
#include "webshell/invocation.hpp"
#include "webshell/plugin.hpp"
#include "webshell/run_event.hpp"

namespace vesk::webshell {

using SetupHook = std::function<std::expected<void, std::string>(const AppHandle&)>;
using RunEventCallback = std::function<void(const AppHandle&, const RunEvent&)>;

struct ShellOptions {
  // Lets WebKitWebDriver drive the main window (set from "--automation"); off by default.
  // Without it the engine's inspector variables are cleared before the engine starts.
  bool automation = false;
};

// Whether a build honours "--automation": only a build configured for tests does.
enum class AutomationSwitch : std::uint8_t { ignored, accepted };

// Reads the shell's own command-line switches ("--automation") and leaves the rest.
ShellOptions shell_options_from_args(std::span<char* const> args, AutomationSwitch automation_switch);

class App;

class AppBuilder {
 public:
  AppBuilder();
  ~AppBuilder();
  AppBuilder(AppBuilder&&) noexcept;
  AppBuilder& operator=(AppBuilder&&) noexcept;

  // Receives every call whose name does not begin with "plugin:". The default handler
  // knows no command.
  AppBuilder& invoke_handler(CommandHandler handler);
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  AppBuilder& setup(SetupHook hook);
  AppBuilder& options(ShellOptions options);

  // Initialises GTK and the plugins. Fails when there is no display or a plugin fails.
  [[nodiscard]] std::expected<App, std::string> build(AppContext context) &&;

 private:
  friend class App;
  struct State;
  std::unique_ptr<State> state_;
};

class App {
 public:
  App(App&&) noexcept;
  App& operator=(App&&) noexcept;
  ~App();

  [[nodiscard]] const AppHandle& handle() const;

  // Runs the event loop until the application exits, then ends the process with the
  // exit code (0 when the last window closed).
  [[noreturn]] void run(RunEventCallback on_event);

 private:
  friend class AppBuilder;
  struct Impl;
  explicit App(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The data folder of an application: the roaming application-data folder plus the
// identifier ($XDG_DATA_HOME or ~/.local/share on Linux).
[[nodiscard]] std::expected<std::filesystem::path, std::string> app_data_dir_for(std::string_view identifier);

}  // namespace vesk::webshell
