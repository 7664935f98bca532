#pragma once
// Starting a child process with an explicit argument list, an explicit (usually cleared)
// environment, an optional working folder and redirected standard streams. The child
// gets only descriptors 0 to 2; everything else is closed for it.
//
// A Process object is used by one thread at a time and may be moved between threads.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/environment.hpp"

namespace vesk::platform {

enum class StreamMode : std::uint8_t {
  null,        // /dev/null
  inherit,     // this process's own stream
  pipe,        // a pipe; the parent's end is offered by the Process object
  descriptor,  // a descriptor of this process given in ProcessSpec (it stays the caller's)
};

struct ProcessSpec {
  std::filesystem::path program;  // absolute path; no search
  std::vector<std::string> args;  // after argv[0], which is the program path
  std::vector<std::string> env;   // "NAME=value" entries: the child's whole environment
  std::optional<std::filesystem::path> working_dir;
  StreamMode stdin_mode = StreamMode::null;
  StreamMode stdout_mode = StreamMode::null;
  StreamMode stderr_mode = StreamMode::null;
  // The descriptors the child gets for StreamMode::descriptor (for example an open log file).
  int stdin_source = -1;
  int stdout_target = -1;
  int stderr_target = -1;
};

// How a child ended: its exit code, or the signal that ended it.
struct ProcessExit {
  std::optional<int> code;
  std::optional<int> signal;
};

class Process {
 public:
  virtual ~Process() = default;
  [[nodiscard]] virtual std::uint32_t pid() const = 0;
  // Parent ends of the pipes asked for (-1 otherwise); owned by the Process and closed
  // with it unless taken.
  [[nodiscard]] virtual int stdin_fd() const = 0;
  [[nodiscard]] virtual int stdout_fd() const = 0;
  [[nodiscard]] virtual int stderr_fd() const = 0;
  // Takes ownership of a pipe end away from the Process (the caller closes it).
  virtual int take_stdin() = 0;
  virtual int take_stdout() = 0;
  virtual int take_stderr() = 0;

  [[nodiscard]] virtual std::expected<ProcessExit, std::string> wait() = 0;
  // None while the child runs.
  [[nodiscard]] virtual std::expected<std::optional<ProcessExit>, std::string> try_wait() = 0;
  [[nodiscard]] virtual std::expected<void, std::string> kill() = 0;
  // Lets the child outlive this object without being waited for here. A child neither
  // waited for nor detached is reaped at destruction when it has already ended.
  virtual void detach() = 0;
};

// Starts the child; the text names the program and the system error on failure.
[[nodiscard]] std::expected<std::unique_ptr<Process>, std::string> start_process(const ProcessSpec& process_spec);

// The same start, failing with the system's own error (for callers that word the text
// themselves): ENOENT for a missing program, EACCES for one that may not be run, ...
[[nodiscard]] std::expected<std::unique_ptr<Process>, std::error_code> spawn_process(const ProcessSpec& process_spec);

// The variables a cleared environment keeps when they are set: display, locale, home.
std::vector<std::string> kept_environment();
// The same list read through `env` ("NAME=value", values passed as they are).
std::vector<std::string> kept_environment(const EnvLookup& env);

}  // namespace vesk::platform
