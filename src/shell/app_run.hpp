#pragma once
// Start-up and the application's life: builds the application context on its own thread,
// assembles the web-view shell (command handler, plugins fs, opener and updater, setup
// hook) and hands the main thread to its event loop. UI-thread-only (the main thread).

#include <functional>
#include <span>

#include "webshell/app.hpp"
#include "webshell/app_context.hpp"
#include "webshell/embedded_assets.hpp"
#include "webshell/invocation.hpp"
#include "webshell/run_event.hpp"

namespace vesk::shell {

// Process exit code of the fatal failures before the event loop runs.
inline constexpr int fatal_exit_code = 101;

// The resolved permission set of the main window.
webshell::Capability main_window_capability();

// The generated application context: identity, the window, plugin settings, the
// permission set, the embedded files and the default window icon. Throws on failure
// (the context thread turns that into exit code 101).
webshell::AppContext build_app_context(const webshell::AssetTable& assets);

// Body of the context thread: build_app_context on the given table.
webshell::AppContext context_thread_body(const webshell::AssetTable& assets);

// The exit step: stops a running game or test session and removes unfinished update downloads
// before the process ends.
void on_run_event(const webshell::AppHandle& app, const webshell::RunEvent& event);

// What run puts together; tests replace the context builder or wrap the handler.
struct RunParts {
  const webshell::AssetTable* assets = nullptr;
  std::function<webshell::AppContext(const webshell::AssetTable&)> build_context = context_thread_body;
  webshell::CommandHandler handler;  // empty: the command dispatcher
  // Only a build configured for tests honours "--automation".
  webshell::AutomationSwitch automation = webshell::AutomationSwitch::ignored;
};

// Never returns: the process ends inside the event loop (or with 101 on a fatal failure).
[[noreturn]] void run(std::span<char* const> args, const webshell::AssetTable& assets,
                      webshell::AutomationSwitch automation);
[[noreturn]] void run_with(std::span<char* const> args, RunParts parts);

}  // namespace vesk::shell
