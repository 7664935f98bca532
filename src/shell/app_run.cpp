#include "shell/app_run.hpp"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/os_error_text.hpp"
#include "runtime/session_commands.hpp"
#include "shell/deployment_notice.hpp"
#include "shell/dispatcher.hpp"
#include "shell/vesk_update.hpp"
#include "vesk/app_identity.hpp"
#include "vesk/permissions.hpp"
#include "vesk/plugins.hpp"
#include "vesk/updater.hpp"
#include "vesk/window.hpp"
#include "webshell/fs_plugin.hpp"
#include "webshell/opener_plugin.hpp"
#include "webshell/path_plugin.hpp"

namespace vesk::shell {

namespace {

constexpr std::size_t context_stack_size = std::size_t{8} * 1024 * 1024;
constexpr const char* context_thread_name = "build-context";

[[noreturn]] void fatal(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::fflush(stderr);
  std::_Exit(fatal_exit_code);
}

// Stops the game or test session at exit: a game is asked to close (one that does not close
// in time keeps running), a test session is killed.
void stop_game_session_on_exit() { runtime::stop_session_on_exit(); }

struct ContextJob {
  const webshell::AssetTable* assets = nullptr;
  std::function<webshell::AppContext(const webshell::AssetTable&)> body;
  std::optional<webshell::AppContext> result;
  std::string failure;
};

void* context_thread_main(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  pthread_setname_np(pthread_self(), context_thread_name);
  try {
    job->result = job->body(*job->assets);
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown failure";
  }
  return nullptr;
}

webshell::AppContext build_context_on_thread(const webshell::AssetTable& assets,
                                             std::function<webshell::AppContext(const webshell::AssetTable&)> body) {
  ContextJob job{&assets, std::move(body), std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, context_stack_size);
  pthread_t thread;
  int created = pthread_create(&thread, &attributes, &context_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) fatal("unable to create thread with 8MiB stack: " + os_error_text(created));
  pthread_join(thread, nullptr);
  if (!job.result) {
    std::fprintf(stderr, "the generated application context failed: %s\n", job.failure.c_str());
    fatal("the generated application context panicked during its creation");
  }
  return std::move(*job.result);
}

// Any other deployment says so in the title, so a test build is never mistaken for the product.
std::string main_window_title() {
  std::string title(config::main_window_title);
  if (!is_production_deployment()) title += " · " + std::string(deployment::name);
  return title;
}

webshell::Bytes default_icon(const webshell::AssetTable& assets) {
  const webshell::EmbeddedAsset* icon = assets.find(config::window_icon_asset);
  std::string failure = "the icon is not among the embedded files";
  if (icon) {
    auto bytes = webshell::decompress(*icon);
    if (bytes) return std::move(*bytes);
    failure = bytes.error();
  }
  std::fprintf(stderr, "warning: failed to load the default window icon from the application icon resource: %s\n",
               failure.c_str());
  return {};
}

}  // namespace

webshell::Capability main_window_capability() {
  webshell::Capability capability;
  const std::string window(config::main_window_label);
  for (const config::CommandGroup& group : config::core_command_groups)
    for (std::string_view command : group.commands) {
      std::string name = "plugin:" + std::string(group.part) + "|" + std::string(command);
      webshell::CommandGrant grant{window, true, std::nullopt};
      capability.allowed[name] = {grant, grant};
    }
  for (const config::ScopedCommand& command : config::scoped_commands)
    capability.allowed[std::string(command.name)] = {webshell::CommandGrant{window, true, command.scope}};
  for (const config::PathScope& scope : config::path_scopes)
    capability.scopes[scope.number].allow.push_back(
        webshell::ScopeEntry{webshell::ScopeEntry::Kind::path, std::string(scope.path)});
  webshell::CommandScope& urls = capability.scopes[config::open_url_scope];
  for (std::string_view path : config::signin_paths)
    for (std::string_view prefix : {"https://", "https://www."})
      urls.allow.push_back(
          webshell::ScopeEntry{webshell::ScopeEntry::Kind::url,
                               std::string(prefix) + std::string(config::microsoft_signin_host) + std::string(path)});
  urls.allow.push_back(webshell::ScopeEntry{webshell::ScopeEntry::Kind::url, std::string(config::open_url_catch_all)});
  return capability;
}

webshell::AppContext build_app_context(const webshell::AssetTable& assets) {
  webshell::AppContext context;
  context.config.product_name = std::string(app::product_name);
  context.config.identifier = std::string(app::identifier);
  context.config.version = std::string(app::version);
  context.config.windows.push_back(
      webshell::WindowConfig{std::string(config::main_window_label), std::string(config::main_window_url),
                             main_window_title(), config::main_window_width, config::main_window_height,
                             config::main_window_min_width, config::main_window_min_height});
  nlohmann::json endpoints = nlohmann::json::array();
  for (std::string_view endpoint : config::updater_endpoints) endpoints.push_back(std::string(endpoint));
  context.config.plugin_settings = {{"updater",
                                     {{"endpoints", endpoints},
                                      {"pubkey", std::string(config::updater_pubkey)},
                                      {"requireSignedVersion", config::updater_require_signed_version}}}};
  context.capability = main_window_capability();
  if (!assets.find("/index.html")) throw std::runtime_error("the embedded files hold no /index.html");
  context.assets = &assets;
  context.default_icon = default_icon(assets);
  return context;
}

webshell::AppContext context_thread_body(const webshell::AssetTable& assets) { return build_app_context(assets); }

void on_run_event(const webshell::AppHandle&, const webshell::RunEvent& event) {
  if (event.kind != webshell::RunEventKind::exit) return;
  stop_game_session_on_exit();
  remove_unfinished_update_downloads();
}

void run_with(std::span<char* const> args, RunParts parts) {
  // A peer that closes a pipe or socket gives an error on the write, never a signal.
  std::signal(SIGPIPE, SIG_IGN);
  if (const std::string notice = deployment_notice(); !notice.empty()) std::fprintf(stderr, "%s\n", notice.c_str());
  webshell::AppBuilder builder;
  webshell::CommandHandler handler = std::move(parts.handler);
  if (!handler) handler = [](webshell::Invocation& call) { return dispatch_invoke(call); };
  builder.invoke_handler(std::move(handler));
  static_assert(config::plugin_order.size() == 3);
  builder.plugin(std::make_unique<webshell::FsPlugin>());
  builder.plugin(std::make_unique<webshell::OpenerPlugin>());
  builder.plugin(std::make_unique<UpdaterPlugin>());
  // The path commands are part of the shell's core, not a registered plugin.
  builder.plugin(std::make_unique<webshell::PathPlugin>());
  builder.setup([](const webshell::AppHandle&) -> std::expected<void, std::string> { return {}; });
  builder.options(webshell::shell_options_from_args(args, parts.automation));

  webshell::AppContext context = build_context_on_thread(*parts.assets, std::move(parts.build_context));
  std::expected<webshell::App, std::string> app = std::unexpected(std::string("unknown failure"));
  try {
    app = std::move(builder).build(std::move(context));
  } catch (const std::exception& error) {
    app = std::unexpected(std::string(error.what()));
  }
  if (!app) fatal("building the application failed: " + app.error());
  app->run(on_run_event);
}

void run(std::span<char* const> args, const webshell::AssetTable& assets, webshell::AutomationSwitch automation) {
  run_with(args, RunParts{&assets, context_thread_body, {}, automation});
}

}  // namespace vesk::shell
