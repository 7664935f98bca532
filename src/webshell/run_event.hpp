#pragma once
// Events of the shell's event loop as the application sees them. Plain values.

#include <string>

namespace vesk::webshell {

enum class RunEventKind {
  ready,                   // the loop has started and the windows exist
  window_close_requested,  // a window's close button or a close request
  window_destroyed,
  exit_requested,  // the last window closed or an exit was asked for
  exit,            // the loop is ending; the process ends after this
};

struct RunEvent {
  RunEventKind kind = RunEventKind::ready;
  std::string window_label;  // for window events
  int exit_code = 0;         // for exit_requested and exit
};

}  // namespace vesk::webshell
