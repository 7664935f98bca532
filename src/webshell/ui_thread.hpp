#pragma once
// The one way work reaches the GTK main thread. Thread-safe.

#include <functional>

namespace vesk::webshell {

// Runs `work` once on the main loop's thread, soon. A work item that never runs (the loop
// ended first) is destroyed with its captures all the same.
void post_to_ui_thread(std::function<void()> work);

}  // namespace vesk::webshell
