#pragma once
// Holder of a started Java child (the game, the test session or the Java probe). Letting
// go of it kills a child that is still running and waits for it, so no code path that
// drops a guard leaves a JVM behind. Move-only; used by one thread at a time (the holder
// of the game-session lock for the session's child).

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/process.hpp"

namespace vesk::runtime {

// The exit code as the session and the probe report it: the program's own status, or
// 128 + the signal number for a child ended by a signal (the shell's convention), so a
// killed child still reports a code.
[[nodiscard]] std::int32_t exit_code_of(const platform::ProcessExit& exit);

class ChildProcessGuard {
 public:
  explicit ChildProcessGuard(std::unique_ptr<platform::Process> process);
  ChildProcessGuard(ChildProcessGuard&&) noexcept;
  ChildProcessGuard& operator=(ChildProcessGuard&&) noexcept;
  ChildProcessGuard(const ChildProcessGuard&) = delete;
  ChildProcessGuard& operator=(const ChildProcessGuard&) = delete;
  ~ChildProcessGuard();  // kill_child_on_drop

  [[nodiscard]] std::uint32_t pid() const;
  // Without waiting: the exit code once the child has ended, none while it runs; the
  // failure is the I/O error text.
  [[nodiscard]] std::expected<std::optional<std::int32_t>, std::string> try_wait();
  // Blocks until the child has ended.
  [[nodiscard]] std::expected<std::int32_t, std::string> wait();
  [[nodiscard]] std::expected<void, std::string> kill();
  // Kills the child and waits for it; the exit code the killed child reports. A failed kill
  // is fine when the child has ended meanwhile; otherwise it is the kill's error text.
  [[nodiscard]] std::expected<std::int32_t, std::string> kill_and_wait();
  // The process itself, for its pipe ends (take_stdin() and the like).
  [[nodiscard]] platform::Process& process() { return *process_; }

 private:
  void release() noexcept;
  std::unique_ptr<platform::Process> process_;
};

}  // namespace vesk::runtime
