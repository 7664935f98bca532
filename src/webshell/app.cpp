// GTK 3 + WebKitGTK 4.1 behind the shell's interface: the event loop, one GtkWindow with
// a WebKitWebView per configured window, the "vesk" scheme that serves the embedded
// files, the script bridge and the navigation rules. Everything here runs on the main
// thread; answers from other threads come back through post_to_ui_thread.

#include "webshell/app.hpp"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "webshell/bridge_protocol.hpp"
#include "webshell/content_type.hpp"
#include "webshell/file_chooser.hpp"
#include "webshell/ui_thread.hpp"

namespace vesk::webshell {

namespace {

constexpr const char* app_scheme = "vesk";
constexpr std::string_view app_origin = "vesk://app";
constexpr int fatal_exit_code = 101;
// The variables that make WebKitGTK 4.1 open its remote inspector (the WebDriver one and the
// HTTP one that serves the inspector to a browser).
constexpr std::array<const char*, 2> inspector_variables = {"WEBKIT_INSPECTOR_SERVER", "WEBKIT_INSPECTOR_HTTP_SERVER"};

// GObject's cast macros are C casts; these keep our code free of them.
template <typename To, typename From>
To* as(From* object) {
  return reinterpret_cast<To*>(object);
}

template <typename Function>
GCallback callback(Function* function) {
  return reinterpret_cast<GCallback>(function);
}

gulong connect(gpointer instance, const char* signal, GCallback handler, gpointer data) {
  return g_signal_connect_data(instance, signal, handler, data, nullptr, GConnectFlags{});
}

bool is_app_origin_uri(std::string_view uri) {
  return uri == app_origin ||
         (uri.starts_with(app_origin) && uri.size() > app_origin.size() &&
          (uri[app_origin.size()] == '/' || uri[app_origin.size()] == '?' || uri[app_origin.size()] == '#'));
}

std::string not_found_text(std::string_view command) { return "Command " + std::string(command) + " not found"; }

// The reply object of one posted message, released on the main thread only.
struct PendingReply {
  WebKitScriptMessageReply* reply = nullptr;
  JSCContext* context = nullptr;
  ~PendingReply() {
    if (reply) webkit_script_message_reply_unref(reply);
    if (context) g_object_unref(context);
  }
};

}  // namespace

struct AppBuilder::State {
  CommandHandler handler = [](Invocation&) { return false; };
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup = [](const AppHandle&) -> std::expected<void, std::string> { return {}; };
  ShellOptions options;
};

struct App::Impl {
  struct Window {
    Impl* owner = nullptr;
    WindowConfig config;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
  };

  AppContext context;
  AppHandle handle;
  CommandHandler handler;
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupHook setup;
  ShellOptions options;
  std::string token;
  std::vector<std::string> page_scripts;

  WebKitWebContext* web_context = nullptr;
  std::vector<std::unique_ptr<Window>> windows;
  RunEventCallback on_event;
  bool exiting = false;
  int exit_code = 0;

  void deliver(const RunEvent& event) {
    for (auto& plugin : plugins) {
      try {
        plugin->on_event(handle, event);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "webshell: plugin %s failed on a run event: %s\n", std::string(plugin->name()).c_str(),
                     error.what());
      }
    }
    if (on_event) on_event(handle, event);
  }

  void begin_exit(int code) {
    if (exiting) return;
    exiting = true;
    exit_code = code;
    deliver(RunEvent{RunEventKind::exit_requested, {}, code});
    deliver(RunEvent{RunEventKind::exit, {}, code});
    gtk_main_quit();
  }

  Window* window_of(WebKitWebView* view) {
    for (auto& window : windows)
      if (window->view == view) return window.get();
    return nullptr;
  }

  // --- serving the embedded files -------------------------------------------------

  static void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    std::string uri = webkit_uri_scheme_request_get_uri(request);
    const char* raw_path = webkit_uri_scheme_request_get_path(request);
    std::string path = raw_path ? raw_path : "/";
    bool decodable = true;
    if (char* decoded = g_uri_unescape_string(path.c_str(), nullptr)) {
      path = decoded;
      g_free(decoded);
    } else {
      decodable = false;  // a broken escape names no file
    }
    if (path.empty() || path == "/") path = "/index.html";
    const EmbeddedAsset* asset = decodable && is_app_origin_uri(uri) && self->context.assets
                                     ? self->context.assets->find(path)
                                     : nullptr;
    if (!asset) {
      respond(request, 404, "Not Found", "text/plain; charset=utf-8",
              Bytes{'N', 'o', 't', ' ', 'F', 'o', 'u', 'n', 'd'});
      return;
    }
    auto bytes = decompress(*asset);
    if (!bytes) {
      std::string text = bytes.error();
      respond(request, 500, "Internal Server Error", "text/plain; charset=utf-8", Bytes(text.begin(), text.end()));
      return;
    }
    respond(request, 200, "OK", content_type_for(path), std::move(*bytes));
  }

  static void respond(WebKitURISchemeRequest* request, int status, const char* reason, std::string_view type,
                      Bytes body) {
    auto* owned = new Bytes(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<Bytes*>(p); }, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream,
                                                                       static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    std::string content_type(type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
  }

  // --- the script bridge -------------------------------------------------------------

  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* window = static_cast<Window*>(data);
    window->owner->receive(*window, value, reply);
    return TRUE;
  }

  static void answer_now(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& envelope) {
    JSCValue* text = jsc_value_new_string(context, envelope.c_str());
    webkit_script_message_reply_return_value(reply, text);
    g_object_unref(text);
  }

  void receive(Window& window, JSCValue* value, WebKitScriptMessageReply* reply) {
    JSCContext* js_context = jsc_value_get_context(value);
    // The sender check: only the application's own top-level page may call. The token
    // lives only in the bridge script, which is put into app-origin top frames alone.
    const char* current = window.view ? webkit_web_view_get_uri(window.view) : nullptr;
    if (!current || !is_app_origin_uri(current) || !jsc_value_is_string(value)) {
      answer_now(reply, js_context, reply_envelope(Answer{Answer::Kind::rejection, "Origin not allowed", {}}));
      return;
    }
    char* text = jsc_value_to_string(value);
    auto message = parse_bridge_message(text ? text : "", token);
    g_free(text);
    if (!message) {
      answer_now(reply, js_context, reply_envelope(Answer{Answer::Kind::rejection, message.error(), {}}));
      return;
    }
    auto pending = std::make_shared<PendingReply>();
    pending->reply = webkit_script_message_reply_ref(reply);
    pending->context = static_cast<JSCContext*>(g_object_ref(js_context));
    Reply::Sink sink = [pending](const Answer& answer) mutable {
      // Hand the only reference to the main thread, so the reply is answered and
      // released there even when this runs on a worker.
      auto owned = std::move(pending);
      std::string envelope = reply_envelope(answer);
      // An answer made on the main thread (an in-place command) goes back at once, without a
      // round of the main loop.
      if (g_main_context_is_owner(g_main_context_default())) {
        answer_now(owned->reply, owned->context, envelope);
        return;
      }
      post_to_ui_thread([owned = std::move(owned), envelope = std::move(envelope)] {
        answer_now(owned->reply, owned->context, envelope);
      });
    };
    Invocation call{std::move(message->name), std::move(message->payload), handle, Reply(std::move(sink))};
    dispatch(window, call);
  }

  void dispatch(const Window& window, Invocation& call) {
    try {
      constexpr std::string_view plugin_prefix = "plugin:";
      if (call.command.starts_with(plugin_prefix)) {
        auto scope = admit(context.capability, call.command, window.config.label, true);
        if (!scope) {
          call.reply.reject(scope.error());
          return;
        }
        std::string_view rest = std::string_view(call.command).substr(plugin_prefix.size());
        auto bar = rest.find('|');
        if (bar != std::string_view::npos) {
          std::string_view part = rest.substr(0, bar);
          for (auto& plugin : plugins)
            if (plugin->name() == part && plugin->handle(rest.substr(bar + 1), *scope, call)) return;
        }
        call.reply.reject(not_found_text(call.command));
        return;
      }
      if (!handler(call)) call.reply.reject(not_found_text(call.command));
    } catch (const std::exception& error) {
      call.reply.reject(error.what());
    } catch (...) {
      call.reply.reject("the command failed");
    }
  }

  // --- windows -------------------------------------------------------------------------

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* navigation = as<WebKitNavigationPolicyDecision>(decision);
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
      std::string_view target = uri ? uri : "";
      if (!is_app_origin_uri(target) && target != "about:blank" && target != "about:srcdoc") {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_view_close(WebKitWebView*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    if (window->window) gtk_widget_destroy(window->window);
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    window->owner->deliver(RunEvent{RunEventKind::window_close_requested, window->config.label, 0});
    return FALSE;  // never prevented: closing the window ends the application
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* window = static_cast<Window*>(data);
    Impl* self = window->owner;
    std::string label = window->config.label;
    window->window = nullptr;
    window->view = nullptr;
    if (self->exiting) return;
    self->deliver(RunEvent{RunEventKind::window_destroyed, label, 0});
    bool any_left = false;
    for (auto& other : self->windows) any_left = any_left || other->window != nullptr;
    if (!any_left) self->begin_exit(0);
  }

  // The bridge and page scripts, put into app-origin top frames only, and the bridge's message
  // handler, whose messages go to `window`.
  [[nodiscard]] std::expected<WebKitUserContentManager*, std::string> content_manager_for(Window& window) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    std::vector<std::string> scripts;
    scripts.push_back(bridge_script(token));
    scripts.insert(scripts.end(), page_scripts.begin(), page_scripts.end());
    std::string allow = std::string(app_origin) + "/*";
    const char* allow_list[] = {allow.c_str(), nullptr};
    for (const std::string& source : scripts) {
      WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list,
                                                        nullptr);
      webkit_user_content_manager_add_script(content, script);
      webkit_user_script_unref(script);
    }
    std::string handler_name(bridge_handler_name);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, handler_name.c_str(),
                                                                                nullptr)) {
      g_object_unref(content);
      return std::unexpected("cannot register the script bridge");
    }
    std::string signal = "script-message-with-reply-received::" + handler_name;
    connect(content, signal.c_str(), callback(&on_message), &window);
    return content;
  }

  [[nodiscard]] std::expected<void, std::string> create_window(const WindowConfig& config) {
    auto window = std::make_unique<Window>();
    window->owner = this;
    window->config = config;

    auto content_manager = content_manager_for(*window);
    if (!content_manager) return std::unexpected(content_manager.error());
    WebKitUserContentManager* content = *content_manager;
    auto* view_widget = static_cast<GtkWidget*>(
        g_object_new(webkit_web_view_get_type(), "web-context", web_context, "user-content-manager", content,
                     "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    window->view = as<WebKitWebView>(view_widget);
    // No inspector and no "Inspect element" for the player's page.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(window->view), FALSE);
    connect(window->view, "decide-policy", callback(&on_decide_policy), window.get());
    connect(window->view, "create", callback(&on_create), window.get());
    connect(window->view, "close", callback(&on_view_close), window.get());
    attach_file_chooser(window->view);

    window->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* gtk_window = as<GtkWindow>(window->window);
    gtk_window_set_title(gtk_window, config.title.c_str());
    gtk_window_set_default_size(gtk_window, config.width, config.height);
    if (config.min_width || config.min_height) {
      GdkGeometry hints{};
      hints.min_width = config.min_width.value_or(0);
      hints.min_height = config.min_height.value_or(0);
      gtk_window_set_geometry_hints(gtk_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    set_icon(gtk_window);
    gtk_container_add(as<GtkContainer>(window->window), view_widget);
    connect(window->window, "delete-event", callback(&on_delete), window.get());
    connect(window->window, "destroy", callback(&on_destroy), window.get());

    std::string url = std::string(app_origin) + "/" + config.url;
    webkit_web_view_load_uri(window->view, url.c_str());
    gtk_widget_show_all(window->window);
    gtk_window_present(gtk_window);
    windows.push_back(std::move(window));
    return {};
  }

  void set_icon(GtkWindow* window) {
    if (context.default_icon.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    GError* error = nullptr;
    if (gdk_pixbuf_loader_write(loader, context.default_icon.data(), context.default_icon.size(), &error) &&
        gdk_pixbuf_loader_close(loader, &error)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
    } else {
      std::fprintf(stderr, "webshell: failed to load the window icon: %s\n", error ? error->message : "unknown");
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    if (error) g_error_free(error);
    g_object_unref(loader);
  }

  // --- automation --------------------------------------------------------------------

  static WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    for (auto& window : self->windows)
      if (window->view) return window->view;
    return nullptr;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, self->context.config.product_name.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    connect(session, "create-web-view", callback(&on_automation_view), self);
  }

  // --- start ---------------------------------------------------------------------------

  static gboolean on_ready(gpointer data) {
    auto* self = static_cast<Impl*>(data);
    for (const WindowConfig& config : self->context.config.windows) {
      if (auto created = self->create_window(config); !created) self->fatal_setup(created.error());
    }
    std::expected<void, std::string> hook;
    try {
      hook = self->setup(self->handle);
    } catch (const std::exception& error) {
      hook = std::unexpected(std::string(error.what()));
    }
    if (!hook) self->fatal_setup(hook.error());
    self->deliver(RunEvent{RunEventKind::ready, {}, 0});
    return G_SOURCE_REMOVE;
  }

  [[noreturn]] void fatal_setup(const std::string& text) {
    std::fprintf(stderr, "Failed to setup app: %s\n", text.c_str());
    std::fflush(stderr);
    std::_Exit(fatal_exit_code);
  }
};

ShellOptions shell_options_from_args(std::span<char* const> args, AutomationSwitch automation_switch) {
  ShellOptions options;
  if (automation_switch != AutomationSwitch::accepted) return options;
  for (std::size_t i = 1; i < args.size(); ++i)
    if (args[i] && std::strcmp(args[i], "--automation") == 0) options.automation = true;
  return options;
}

AppBuilder::AppBuilder() : state_(std::make_unique<State>()) {}
AppBuilder::~AppBuilder() = default;
AppBuilder::AppBuilder(AppBuilder&&) noexcept = default;
AppBuilder& AppBuilder::operator=(AppBuilder&&) noexcept = default;

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  state_->handler = std::move(handler);
  return *this;
}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  state_->plugins.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupHook hook) {
  state_->setup = std::move(hook);
  return *this;
}

AppBuilder& AppBuilder::options(ShellOptions options) {
  state_->options = options;
  return *this;
}

std::expected<App, std::string> AppBuilder::build(AppContext context) && {
  // With either set, the engine listens on a TCP port through which any local process can run
  // script in the page. Only a session driven for tests keeps them (WebKitWebDriver sets the
  // first). Cleared here, on the main thread before the engine or GTK starts a thread.
  if (!state_->options.automation)
    for (const char* name : inspector_variables) g_unsetenv(name);
  if (!gtk_init_check(nullptr, nullptr)) return std::unexpected("cannot open the display");
  auto impl = std::make_unique<App::Impl>();
  impl->context = std::move(context);
  impl->handler = std::move(state_->handler);
  impl->plugins = std::move(state_->plugins);
  impl->setup = std::move(state_->setup);
  impl->options = state_->options;
  auto token = make_bridge_token();
  if (!token) return std::unexpected(token.error());
  impl->token = std::move(*token);

  App::Impl* self = impl.get();
  impl->handle.identifier = impl->context.config.identifier;
  impl->handle.app_data_dir = app_data_dir_for(impl->context.config.identifier);
  impl->handle.request_exit = [self](int code) { post_to_ui_thread([self, code] { self->begin_exit(code); }); };

  WebKitWebsiteDataManager* data = nullptr;
  if (impl->handle.app_data_dir) {
    // Local storage and the rest of the site data persist in the application's folder.
    std::string base = (*impl->handle.app_data_dir / "webview").string();
    std::string cache = (*impl->handle.app_data_dir / "webview" / "cache").string();
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(),
                                           nullptr);
  } else {
    std::fprintf(stderr, "webshell: no data folder (%s); site data will not be kept\n",
                 impl->handle.app_data_dir.error().c_str());
    data = webkit_website_data_manager_new_ephemeral();
  }
  impl->web_context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(impl->web_context, app_scheme, &App::Impl::serve, self, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(impl->web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, app_scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, app_scheme);
  webkit_web_context_set_automation_allowed(impl->web_context, impl->options.automation ? TRUE : FALSE);
  if (impl->options.automation)
    connect(impl->web_context, "automation-started", callback(&App::Impl::on_automation_started), self);

  for (auto& plugin : impl->plugins) {
    const nlohmann::json& all = impl->context.config.plugin_settings;
    static const nlohmann::json none;
    std::string name(plugin->name());
    const nlohmann::json& settings = all.is_object() && all.contains(name) ? all.at(name) : none;
    auto initialised = plugin->initialize(PluginSetup{impl->context.config, settings, impl->handle});
    if (!initialised) return std::unexpected("plugin " + name + " failed to initialize: " + initialised.error());
    auto scripts = plugin->page_scripts();
    impl->page_scripts.insert(impl->page_scripts.end(), scripts.begin(), scripts.end());
  }
  return App(std::move(impl));
}

App::App(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
App::App(App&&) noexcept = default;
App& App::operator=(App&&) noexcept = default;
App::~App() = default;

const AppHandle& App::handle() const { return impl_->handle; }

void App::run(RunEventCallback on_event) {
  impl_->on_event = std::move(on_event);
  post_to_ui_thread([impl = impl_.get()] { Impl::on_ready(impl); });
  gtk_main();
  // Let WebKit close its helper processes (site data is written out), then end at once:
  // work still running on other threads (a download, a child process) is abandoned rather
  // than waited for, so closing the window always ends the application.
  for (auto& window : impl_->windows)
    if (window->window) gtk_widget_destroy(std::exchange(window->window, nullptr));
  g_object_unref(impl_->web_context);
  impl_->web_context = nullptr;
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
  std::fflush(nullptr);
  std::_Exit(impl_->exit_code);
}

}  // namespace vesk::webshell
