#pragma once
// A window closer for tests: what "asking the window to close" does is a function the test
// gives (find nothing, end the process as a closing game would, ignore the request), and the
// requests are counted. Thread-safe as long as the function is.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/window_close.hpp"

namespace vesk::platform {

class ScriptedWindowCloser final : public WindowCloser {
 public:
  explicit ScriptedWindowCloser(std::function<bool(std::uint32_t pid)> action);
  // One that answers `found` for every pid and does nothing else.
  [[nodiscard]] static std::shared_ptr<ScriptedWindowCloser> answering(bool found);

  [[nodiscard]] bool request_close(std::uint32_t pid) override;
  [[nodiscard]] int requests() const { return requests_.load(); }

 private:
  std::function<bool(std::uint32_t)> action_;
  std::atomic<int> requests_{0};
};

}  // namespace vesk::platform
