// Stands in for the game's window: opens one X11 top-level window that takes part in the
// WM_DELETE_WINDOW protocol and ends when it gets that request. Prints "ready" on standard
// output once the server has the window. Options:
//   --unmapped        never map the window (not visible)
//   --iconic          unmapped, but marked minimised (WM_STATE IconicState) as a window
//                     manager marks a minimised window
//   --withdrawn       unmapped and marked WithdrawnState
//   --ignore-close    stay open after the close request
//   --no-protocols    do not offer WM_DELETE_WINDOW
//   --no-pid          do not set _NET_WM_PID
//   --pid=N           set _NET_WM_PID to N instead of this process's id
//   --exit=N          exit code after the close request (default 0)

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : 0;
  std::free(reply);
  return atom;
}

}  // namespace

int main(int argc, char** argv) {
  bool map = true, ignore_close = false, protocols = true, set_pid = true;
  std::optional<std::uint32_t> wm_state;  // ICCCM: 0 withdrawn, 1 normal, 3 iconic
  std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
  int exit_code = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--unmapped") map = false;
    else if (arg == "--iconic") map = false, wm_state = 3;
    else if (arg == "--withdrawn") map = false, wm_state = 0;
    else if (arg == "--ignore-close") ignore_close = true;
    else if (arg == "--no-protocols") protocols = false;
    else if (arg == "--no-pid") set_pid = false;
    else if (arg.starts_with("--pid=")) pid = static_cast<std::uint32_t>(std::atol(argv[i] + 6));
    else if (arg.starts_with("--exit=")) exit_code = std::atoi(argv[i] + 7);
  }
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "no display\n");
    return 90;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const xcb_window_t window = xcb_generate_id(connection);
  const std::uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 64, 48, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
  const xcb_atom_t wm_protocols = intern(connection, "WM_PROTOCOLS");
  const xcb_atom_t wm_delete = intern(connection, "WM_DELETE_WINDOW");
  if (protocols)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wm_protocols, XCB_ATOM_ATOM, 32, 1, &wm_delete);
  if (set_pid)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, intern(connection, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                        32, 1, &pid);
  if (wm_state) {
    const xcb_atom_t wm_state_atom = intern(connection, "WM_STATE");
    const std::uint32_t value[2] = {*wm_state, XCB_WINDOW_NONE};  // state, icon window
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, wm_state_atom, wm_state_atom, 32, 2, value);
  }
  if (map) xcb_map_window(connection, window);
  // A round trip: the server has handled every request above before "ready" is printed.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  std::printf("ready\n");
  std::fflush(stdout);
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    const bool close = (event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
                       reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == wm_delete;
    std::free(event);
    if (close) {
      std::printf("close requested\n");
      std::fflush(stdout);
      if (!ignore_close) return exit_code;
    }
  }
  return 91;
}
