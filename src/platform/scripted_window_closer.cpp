#include "platform/scripted_window_closer.hpp"

#include <utility>

namespace vesk::platform {

ScriptedWindowCloser::ScriptedWindowCloser(std::function<bool(std::uint32_t pid)> action)
    : action_(std::move(action)) {}

std::shared_ptr<ScriptedWindowCloser> ScriptedWindowCloser::answering(bool found) {
  return std::make_shared<ScriptedWindowCloser>([found](std::uint32_t) { return found; });
}

bool ScriptedWindowCloser::request_close(std::uint32_t pid) {
  ++requests_;
  return action_(pid);
}

}  // namespace vesk::platform
