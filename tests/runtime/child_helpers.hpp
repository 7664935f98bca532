#pragma once
// Small helpers of the game-runtime tests: short shell children, waiting for a condition,
// the machine's Java installations. Not shared between threads.

#include <signal.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process.hpp"
#include "runtime/child_process_guard.hpp"
#include "support/proc_file.hpp"

namespace vesk::testing {

// As in the application: a write to a closed pipe is an error, not the end of the process.
inline const bool sigpipe_ignored = (std::signal(SIGPIPE, SIG_IGN), true);

inline runtime::ChildProcessGuard shell_child(const std::string& script) {
  platform::ProcessSpec process_spec;
  process_spec.program = "/bin/sh";
  process_spec.args = {"-c", script};
  auto started = platform::start_process(process_spec);
  EXPECT_TRUE(started.has_value()) << (started ? "" : started.error());
  return runtime::ChildProcessGuard(std::move(*started));
}

// A test stand-in for a child without pipe ends; the test says how it waits and dies.
class PipelessProcess : public platform::Process {
 public:
  int stdin_fd() const override { return -1; }
  int stdout_fd() const override { return -1; }
  int stderr_fd() const override { return -1; }
  int take_stdin() override { return -1; }
  int take_stdout() override { return -1; }
  int take_stderr() override { return -1; }
  void detach() override {}
};

// Polls every 10 ms; false when `limit` passed first.
inline bool wait_until(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

inline bool process_alive(std::uint32_t pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0; }

// Ended but not yet waited for (a zombie).
inline bool process_ended_unreaped(std::uint32_t pid) {
  const std::string text = vesk::testing::read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  const auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A JDK or JRE home below /usr/lib/jvm whose release file names this major version.
inline std::optional<std::filesystem::path> machine_java_home(int major) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/jvm", error)) {
    std::ifstream release(entry.path() / "release");
    std::string line;
    while (std::getline(release, line)) {
      const std::string wanted = "JAVA_VERSION=\"" + std::to_string(major);
      if (line.starts_with(wanted) &&
          (line.size() == wanted.size() || line[wanted.size()] == '.' || line[wanted.size()] == '"')) {
        if (std::filesystem::is_regular_file(entry.path() / "bin/java")) return entry.path();
      }
    }
  }
  return std::nullopt;
}

}  // namespace vesk::testing
