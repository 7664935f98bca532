// The window benchmark's baselines, the least a WebKitGTK program does:
//   bare_webview DIST_FOLDER: one 1280 × 900 window whose web view loads index.html of the
//     folder, served from disk through a custom scheme registered secure and CORS-enabled
//     (module scripts need both). Nothing else: no bridge, no scripts, no policies.
//   bare_webview --floor PLAN_FILE: the same window showing one plain page that makes the
//     requests and bridge calls of the plan (JSON: "origin", "period_ms", "requests" [{"at_ms",
//     "method", "url", "headers", "body"}], "bridge" [{"name", "every_ms"}]) and nothing else:
//     the floor of the program's idle polling. The page has the program's origin (vesk://app),
//     so the Core API answers it as it answers the program; a bridge call is a script message
//     answered at once with a fixed envelope.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string root_folder;
std::string floor_plan;  // the plan file in floor mode

constexpr const char* floor_page = R"HTML(<!doctype html>
<meta charset="utf-8">
<title>floor</title>
<p>floor</p>
<script>
(async () => {
  const plan = await (await fetch("plan.json")).json();
  const channel = window.webkit.messageHandlers.floor;
  for (const { name, every_ms } of plan.bridge) {
    const message = JSON.stringify({ name, kind: "json", payload: "{}" });
    setInterval(() => channel.postMessage(message), every_ms);
  }
  const send = ({ method, url, headers, body }) =>
    fetch(plan.origin + url, { method, headers, body: body ?? undefined })
      .then((answer) => answer.text())
      .catch(() => undefined);
  const round = () => {
    for (const request of plan.requests) setTimeout(() => send(request), request.at_ms);
  };
  round();
  setInterval(round, plan.period_ms);
})();
</script>
)HTML";

const char* content_type(std::string_view path) {
  auto ends = [&](std::string_view suffix) { return path.ends_with(suffix); };
  if (ends(".html")) return "text/html";
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".json")) return "application/json";
  if (ends(".svg")) return "image/svg+xml";
  if (ends(".png")) return "image/png";
  if (ends(".jpg") || ends(".jpeg")) return "image/jpeg";
  if (ends(".webp")) return "image/webp";
  if (ends(".woff2")) return "font/woff2";
  return "application/octet-stream";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  if (path.empty() || path == "/") path = "/index.html";
  gchar* data = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  if (!floor_plan.empty() && path == "/index.html") {
    data = g_strdup(floor_page);
    size = std::strlen(floor_page);
  } else if (!floor_plan.empty()) {
    if (path != "/plan.json" || !g_file_get_contents(floor_plan.c_str(), &data, &size, &error))
      if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  } else if (path.find("..") != std::string::npos) {
    error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
  } else if (!g_file_get_contents((root_folder + path).c_str(), &data, &size, &error)) {
    data = nullptr;
  }
  if (error) {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_data(data, static_cast<gssize>(size), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), content_type(path));
  g_object_unref(stream);
}

gboolean answer_bridge(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  JSCValue* envelope = jsc_value_new_string(jsc_value_get_context(value), R"({"ok":true,"json":null})");
  webkit_script_message_reply_return_value(reply, envelope);
  g_object_unref(envelope);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  bool floor = argc == 3 && std::string_view(argv[1]) == "--floor";
  if (argc != 2 && !floor) {
    std::fprintf(stderr, "usage: bare_webview DIST_FOLDER | bare_webview --floor PLAN_FILE\n");
    return 2;
  }
  if (floor) floor_plan = argv[2];
  else root_folder = argv[1];
  const char* scheme = floor ? "vesk" : "bare";
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, scheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 900);
  gtk_window_set_title(GTK_WINDOW(window), "bare_webview");
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  if (floor) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "floor", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::floor", G_CALLBACK(answer_bridge), nullptr);
  }
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), floor ? "vesk://app/index.html" : "bare://app/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
