// XcbWindowCloser: finds the game's window among the X11 top-level windows and sends it
// WM_DELETE_WINDOW, the close request of the ICCCM window protocol. The owner of a window
// comes from the X-Resource extension (the server knows the pid of a local client), with
// the window's _NET_WM_PID property as the fallback.

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/window_close.hpp"

namespace vesk::platform {

namespace {

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

struct ConnectionDeleter {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// How deep below a top-level window (a window manager's frame) the client window is looked for.
constexpr int max_client_depth = 3;
constexpr xcb_atom_t no_atom = XCB_ATOM_NONE;
// ICCCM WM_STATE values.
constexpr std::uint32_t normal_state = 1;
constexpr std::uint32_t iconic_state = 3;

class XcbSession {
 public:
  explicit XcbSession(xcb_connection_t* connection, xcb_window_t root, bool use_xres)
      : connection_(connection), root_(root) {
    wm_protocols_ = atom("WM_PROTOCOLS");
    wm_delete_window_ = atom("WM_DELETE_WINDOW");
    wm_state_ = atom("WM_STATE");
    net_wm_pid_ = atom("_NET_WM_PID");
    xres_ = use_xres && xres_usable();
  }

  bool close_first_window_of(std::uint32_t pid) {
    std::vector<xcb_window_t> top_level = children(root_);
    // The tree lists children bottom to top; look from the top of the stack down.
    for (auto it = top_level.rbegin(); it != top_level.rend(); ++it) {
      xcb_window_t client = client_window(*it, 0).value_or(*it);
      if (owner_pid(client) != pid) continue;
      if (!shown(client)) continue;
      if (!supports_delete(client)) continue;
      if (send_delete(client)) return true;
    }
    return false;
  }

 private:
  xcb_atom_t atom(std::string_view name) {
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
    return reply ? reply->atom : no_atom;
  }

  bool xres_usable() {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_res_id);
    if (extension == nullptr || extension->present == 0) return false;
    // Client ids (and so the pid query) came with version 1.2.
    auto cookie = xcb_res_query_version(connection_, 1, 2);
    Reply<xcb_res_query_version_reply_t> reply(xcb_res_query_version_reply(connection_, cookie, nullptr));
    return reply && (reply->server_major > 1 || (reply->server_major == 1 && reply->server_minor >= 2));
  }

  std::vector<xcb_window_t> children(xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!reply) return {};
    const xcb_window_t* first = xcb_query_tree_children(reply.get());
    const int count = xcb_query_tree_children_length(reply.get());
    return std::vector<xcb_window_t>(first, first + count);
  }

  bool has_property(xcb_window_t window, xcb_atom_t property) {
    if (property == no_atom) return false;
    auto cookie = xcb_get_property(connection_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    return reply && reply->type != no_atom;
  }

  // The window that carries WM_STATE (the application's own window below a frame); none
  // when no window manager marked one, in which case the top-level window is the client.
  std::optional<xcb_window_t> client_window(xcb_window_t window, int depth) {
    if (has_property(window, wm_state_)) return window;
    if (depth >= max_client_depth) return std::nullopt;
    for (xcb_window_t child : children(window))
      if (auto found = client_window(child, depth + 1)) return found;
    return std::nullopt;
  }

  std::optional<std::uint32_t> xres_pid(xcb_window_t window) {
    xcb_res_client_id_spec_t client_spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    auto cookie = xcb_res_query_client_ids(connection_, 1, &client_spec);
    Reply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(connection_, cookie, nullptr));
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
      const auto& [client_id, value_length] = *it.data;
      if ((client_id.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0) continue;
      if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
      return *xcb_res_client_id_value_value(it.data);
    }
    return std::nullopt;
  }

  // The first 32-bit value of a window property; none when the server lacks the atom.
  std::optional<std::uint32_t> property_value32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    if (property == no_atom) return std::nullopt;
    auto cookie = xcb_get_property(connection_, 0, window, property, type, 0, 1);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, xcb_get_property_value(reply.get()), sizeof value);
    return value;
  }

  std::optional<std::uint32_t> net_wm_pid(xcb_window_t window) {
    return property_value32(window, net_wm_pid_, XCB_ATOM_CARDINAL);
  }

  std::optional<std::uint32_t> owner_pid(xcb_window_t window) {
    if (xres_)
      if (auto pid = xres_pid(window)) return pid;
    return net_wm_pid(window);
  }

  // What Windows calls a visible window: shown on screen or minimised. A window manager
  // unmaps a minimised window but marks it IconicState in WM_STATE; without a window
  // manager a window is shown when it is viewable.
  bool shown(xcb_window_t window) {
    if (auto state = wm_state(window)) return *state == normal_state || *state == iconic_state;
    return viewable(window);
  }

  std::optional<std::uint32_t> wm_state(xcb_window_t window) { return property_value32(window, wm_state_, wm_state_); }

  bool viewable(xcb_window_t window) {
    auto cookie = xcb_get_window_attributes(connection_, window);
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(connection_, cookie, nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  bool supports_delete(xcb_window_t window) {
    if (wm_protocols_ == no_atom || wm_delete_window_ == no_atom) return false;
    auto cookie = xcb_get_property(connection_, 0, window, wm_protocols_, XCB_ATOM_ATOM, 0, 64);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection_, cookie, nullptr));
    if (!reply || reply->format != 32) return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / sizeof(xcb_atom_t);
    for (xcb_atom_t value : std::span(atoms, count))
      if (value == wm_delete_window_) return true;
    return false;
  }

  bool send_delete(xcb_window_t window) {
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = wm_protocols_;
    event.data.data32[0] = wm_delete_window_;
    event.data.data32[1] = XCB_CURRENT_TIME;
    std::array<char, 32> raw{};
    std::memcpy(raw.data(), &event, sizeof event);
    auto cookie = xcb_send_event_checked(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, raw.data());
    Reply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    return !error;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t wm_protocols_ = no_atom;
  xcb_atom_t wm_delete_window_ = no_atom;
  xcb_atom_t wm_state_ = no_atom;
  xcb_atom_t net_wm_pid_ = no_atom;
  bool xres_ = false;
};

class XcbWindowCloser final : public WindowCloser {
 public:
  explicit XcbWindowCloser(XcbWindowCloserOptions options) : options_(options) {}

  bool request_close(std::uint32_t pid) override {
    int screen_number = 0;
    std::unique_ptr<xcb_connection_t, ConnectionDeleter> connection(xcb_connect(nullptr, &screen_number));
    if (!connection || xcb_connection_has_error(connection.get()) != 0) return false;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem <= 0) return false;
    XcbSession session(connection.get(), screens.data->root, options_.use_xres);
    return session.close_first_window_of(pid);
  }

 private:
  XcbWindowCloserOptions options_;
};

}  // namespace

std::unique_ptr<WindowCloser> make_xcb_window_closer(XcbWindowCloserOptions options) {
  return std::make_unique<XcbWindowCloser>(options);
}

std::unique_ptr<WindowCloser> make_window_closer() { return make_xcb_window_closer(); }

}  // namespace vesk::platform
