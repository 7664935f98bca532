#include "webshell/opener_plugin.hpp"

#include <filesystem>

#include <gio/gio.h>

#include "common/url.hpp"
#include "webshell/plugin_args.hpp"

namespace vesk::webshell {

namespace {

// Runs after the page's own handlers (bubbling phase, on the window), so a click the page
// has handled is left alone.
constexpr std::string_view click_script = R"JS((() => {
  'use strict';
  const bridge = window.__VESK__;
  if (!bridge) return;
  window.addEventListener('click', (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const start = event.target instanceof Element ? event.target : null;
    const link = start ? start.closest('a') : null;
    if (!link || !link.href) return;
    const base = document.querySelector('base');
    const target = link.hasAttribute('target') ? link.target : (base ? base.target : '');
    if (!(target === '_blank' || event.ctrlKey || event.shiftKey)) return;
    let url;
    try {
      url = new URL(link.href);
    } catch (error) {
      return;
    }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    event.preventDefault();
    bridge.invoke('plugin:opener|open_url', { url: url.href }).catch((error) => console.error(error));
  });
})();
)JS";

std::expected<void, std::string> refuse_with(const Invocation& call, std::string_view command) {
  auto with = optional_string_arg(call, command, "with");
  if (!with) return std::unexpected(with.error());
  if (*with) return std::unexpected("Not allowed to open with " + **with);
  return {};
}

void open_url(Invocation& call, const CommandScope* scope, const UriLauncher& launch) {
  auto text = string_arg(call, "open_url", "url");
  if (!text) return call.reply.reject(text.error());
  if (auto with = refuse_with(call, "open_url"); !with) return call.reply.reject(with.error());
  auto parsed = url::Url::parse(*text);
  if (!parsed || !scope || !url_in_scope(*scope, parsed->href()))
    return call.reply.reject("Not allowed to open url " + *text);
  auto opened = launch(parsed->href());
  if (!opened) return call.reply.reject(opened.error());
  call.reply.resolve(nullptr);
}

void open_path(Invocation& call, const CommandScope* scope, const UriLauncher& launch) {
  auto text = string_arg(call, "open_path", "path");
  if (!text) return call.reply.reject(text.error());
  if (auto with = refuse_with(call, "open_path"); !with) return call.reply.reject(with.error());
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(std::filesystem::path(*text), error);
  if (error || !scope || !call.app.app_data_dir || !std::filesystem::path(*text).is_absolute() ||
      !path_in_scope(*scope, resolved, *call.app.app_data_dir))
    return call.reply.reject("Not allowed to open path " + *text);
  GFile* file = g_file_new_for_path(resolved.c_str());
  char* uri = g_file_get_uri(file);
  std::string uri_text = uri ? uri : "";
  g_free(uri);
  g_object_unref(file);
  auto opened = launch(uri_text);
  if (!opened) return call.reply.reject(opened.error());
  call.reply.resolve(nullptr);
}

}  // namespace

std::expected<void, std::string> launch_with_default_handler(const std::string& uri) {
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return {};
  std::string text = error ? error->message : "cannot open " + uri;
  if (error) g_error_free(error);
  return std::unexpected(text);
}

std::string opener_click_script() { return std::string(click_script); }

std::vector<std::string> OpenerPlugin::page_scripts() const { return {opener_click_script()}; }

bool OpenerPlugin::handle(std::string_view command, const CommandScope* scope, Invocation& call) {
  if (command == "open_url") {
    open_url(call, scope, launcher_);
    return true;
  }
  if (command == "open_path") {
    open_path(call, scope, launcher_);
    return true;
  }
  return false;
}

}  // namespace vesk::webshell
