#pragma once
// Asking a running program to close through its window, the way a user's click on the
// close button does: the program decides itself and may refuse. Nothing here ever kills.
// A WindowCloser may be used from any thread, one call at a time per object.

#include <cstdint>
#include <memory>

namespace vesk::platform {

class WindowCloser {
 public:
  virtual ~WindowCloser() = default;
  // Looks at the top-level windows and sends the close request to the first one that
  // belongs to `pid`, is visible and takes the request. True when one took it; false
  // when there is none (also when the window system cannot be reached).
  [[nodiscard]] virtual bool request_close(std::uint32_t pid) = 0;
};

struct XcbWindowCloserOptions {
  // Find a window's owner through the X-Resource extension first; _NET_WM_PID is the
  // fallback (and the only source when this is false or the extension is missing).
  bool use_xres = true;
};

// The X11 backend: WM_DELETE_WINDOW client messages over xcb on $DISPLAY, connected
// per request.
[[nodiscard]] std::unique_ptr<WindowCloser> make_xcb_window_closer(XcbWindowCloserOptions options = {});

// The backend of this build.
[[nodiscard]] std::unique_ptr<WindowCloser> make_window_closer();

}  // namespace vesk::platform
