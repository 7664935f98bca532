#pragma once
// What the main window's pages may call of the shell and its plugins, resolved at build
// time. Everything not listed is refused; the application's own commands need no grant.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vesk::config {

// Host of Microsoft's device-code sign-in pages ("/link" and "/devicelogin", with and
// without "www"): the first entries of the opener's URL scope.
inline constexpr std::string_view microsoft_signin_host = "microsoft.com";

struct CommandGroup {
  std::string_view part;
  std::span<const std::string_view> commands;
};

inline constexpr std::array<std::string_view, 8> app_commands = {
    "bundle_type",      "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
    "webshell_version", "version"};
inline constexpr std::array<std::string_view, 4> event_commands = {"emit", "emit_to", "listen", "unlisten"};
inline constexpr std::array<std::string_view, 5> image_commands = {"from_bytes", "from_path", "new", "rgba", "size"};
inline constexpr std::array<std::string_view, 22> menu_commands = {"append",
                                                                   "create_default",
                                                                   "get",
                                                                   "insert",
                                                                   "is_checked",
                                                                   "is_enabled",
                                                                   "items",
                                                                   "new",
                                                                   "popup",
                                                                   "prepend",
                                                                   "remove",
                                                                   "remove_at",
                                                                   "set_accelerator",
                                                                   "set_as_app_menu",
                                                                   "set_as_help_menu_for_nsapp",
                                                                   "set_as_window_menu",
                                                                   "set_as_windows_menu_for_nsapp",
                                                                   "set_checked",
                                                                   "set_enabled",
                                                                   "set_icon",
                                                                   "set_text",
                                                                   "text"};
inline constexpr std::array<std::string_view, 8> path_commands = {
    "basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"};
inline constexpr std::array<std::string_view, 1> resources_commands = {"close"};
inline constexpr std::array<std::string_view, 12> tray_commands = {"get_by_id",
                                                                   "new",
                                                                   "remove_by_id",
                                                                   "set_icon",
                                                                   "set_icon_as_template",
                                                                   "set_icon_with_as_template",
                                                                   "set_menu",
                                                                   "set_show_menu_on_left_click",
                                                                   "set_temp_dir_path",
                                                                   "set_title",
                                                                   "set_tooltip",
                                                                   "set_visible"};
inline constexpr std::array<std::string_view, 4> webview_commands = {"get_all_webviews", "internal_toggle_devtools",
                                                                     "webview_position", "webview_size"};
inline constexpr std::array<std::string_view, 28> window_commands = {
    "activity_name",      "available_monitors", "current_monitor", "cursor_position",
    "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
    "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
    "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
    "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
    "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
    "scale_factor",       "scene_identifier",   "theme",           "title"};

// The nine core groups: each command carries two identical grants without a scope.
inline constexpr std::array<CommandGroup, 9> core_command_groups = {{
    {"app", app_commands},
    {"event", event_commands},
    {"image", image_commands},
    {"menu", menu_commands},
    {"path", path_commands},
    {"resources", resources_commands},
    {"tray", tray_commands},
    {"webview", webview_commands},
    {"window", window_commands},
}};

// Plugin commands with one grant each and their scope number.
struct ScopedCommand {
  std::string_view name;
  std::uint32_t scope;
};
inline constexpr std::array<ScopedCommand, 6> scoped_commands = {{
    {"plugin:fs|mkdir", 1},
    {"plugin:fs|read_dir", 2},
    {"plugin:fs|read_file", 3},
    {"plugin:fs|stat", 4},
    {"plugin:opener|open_path", 5},
    {"plugin:opener|open_url", 6},
}};

// Path scopes 1 to 5 ("$APPDATA" is the application's data folder). Scope 6 is the
// opener's URLs: the four sign-in pages on microsoft_signin_host, then "https://**".
struct PathScope {
  std::uint32_t number;
  std::string_view path;
};
inline constexpr std::array<PathScope, 5> path_scopes = {{
    {1, "$APPDATA/backgrounds"},
    {2, "$APPDATA/backgrounds"},
    {3, "$APPDATA/backgrounds/*"},
    {4, "$APPDATA/backgrounds/*"},
    {5, "$APPDATA/backgrounds"},
}};
inline constexpr std::uint32_t open_url_scope = 6;
inline constexpr std::array<std::string_view, 2> signin_paths = {"/link", "/devicelogin"};
inline constexpr std::string_view open_url_catch_all = "https://**";

}  // namespace vesk::config
