// PosixProcess: posix_spawn with close-on-exec pipes, a working folder through
// addchdir_np and every descriptor above 2 closed in the child through addclosefrom_np.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/os_error_text.hpp"
#include "platform/process.hpp"

namespace vesk::platform {

namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

ProcessExit exit_of(int status) {
  ProcessExit result;
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

class PosixProcess final : public Process {
 public:
  PosixProcess(pid_t pid, int in, int out, int err) : pid_(pid), in_(in), out_(out), err_(err) {}
  ~PosixProcess() override {
    close_fd(in_);
    close_fd(out_);
    close_fd(err_);
    // A child that already ended is reaped here; one still running is left alone.
    if (!reaped_ && !detached_) (void)try_wait();
  }

  [[nodiscard]] std::uint32_t pid() const override { return static_cast<std::uint32_t>(pid_); }
  [[nodiscard]] int stdin_fd() const override { return in_; }
  [[nodiscard]] int stdout_fd() const override { return out_; }
  [[nodiscard]] int stderr_fd() const override { return err_; }
  int take_stdin() override { return std::exchange(in_, -1); }
  int take_stdout() override { return std::exchange(out_, -1); }
  int take_stderr() override { return std::exchange(err_, -1); }

  std::expected<ProcessExit, std::string> wait() override {
    if (reaped_) return exit_;
    int status = 0;
    for (;;) {
      pid_t got = ::waitpid(pid_, &status, 0);
      if (got == pid_) break;
      if (got < 0 && errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    reaped_ = true;
    exit_ = exit_of(status);
    return exit_;
  }

  std::expected<std::optional<ProcessExit>, std::string> try_wait() override {
    if (reaped_) return std::optional<ProcessExit>(exit_);
    int status = 0;
    pid_t got = ::waitpid(pid_, &status, WNOHANG);
    if (got == 0) return std::optional<ProcessExit>{};
    if (got < 0) return std::unexpected(os_error_text(errno));
    reaped_ = true;
    exit_ = exit_of(status);
    return std::optional<ProcessExit>(exit_);
  }

  std::expected<void, std::string> kill() override {
    if (reaped_) return {};
    if (::kill(pid_, SIGKILL) != 0 && errno != ESRCH) return std::unexpected(os_error_text(errno));
    return {};
  }

  void detach() override { detached_ = true; }

 private:
  pid_t pid_;
  int in_;
  int out_;
  int err_;
  bool reaped_ = false;
  bool detached_ = false;
  ProcessExit exit_{};
};

}  // namespace

std::expected<std::unique_ptr<Process>, std::error_code> spawn_process(const ProcessSpec& process_spec) {
  const std::string program = process_spec.program.string();
  auto failed = [](int error) { return std::unexpected(std::error_code(error, std::system_category())); };
  std::array<std::array<int, 2>, 3> pipes{{{-1, -1}, {-1, -1}, {-1, -1}}};
  auto close_all = [&] {
    for (auto& pair : pipes)
      for (int& fd : pair) close_fd(fd);
  };
  const std::array<StreamMode, 3> modes = {process_spec.stdin_mode, process_spec.stdout_mode, process_spec.stderr_mode};
  const std::array<int, 3> given = {process_spec.stdin_source, process_spec.stdout_target, process_spec.stderr_target};
  for (std::size_t i = 0; i < 3; ++i) {
    if (modes[i] == StreamMode::descriptor && given[i] < 0) {
      close_all();  // pipes made for the streams before this one
      return failed(EBADF);
    }
    if (modes[i] != StreamMode::pipe) continue;
    if (::pipe2(pipes[i].data(), O_CLOEXEC) != 0) {
      const int error = errno;
      close_all();
      return failed(error);
    }
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int target = 0; target < 3; ++target) {
    const std::size_t i = static_cast<std::size_t>(target);
    if (modes[i] == StreamMode::pipe) {
      // The child's end: read end for stdin, write end for the outputs.
      int child_end = target == 0 ? pipes[i][0] : pipes[i][1];
      posix_spawn_file_actions_adddup2(&actions, child_end, target);
    } else if (modes[i] == StreamMode::descriptor) {
      posix_spawn_file_actions_adddup2(&actions, given[i], target);
    } else if (modes[i] == StreamMode::null) {
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string working_dir;
  if (process_spec.working_dir) {
    working_dir = process_spec.working_dir->string();
    posix_spawn_file_actions_addchdir_np(&actions, working_dir.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The child starts with default signal handling (SIGPIPE is ignored in this process).
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<std::string> argv_text;
  argv_text.push_back(program);
  argv_text.insert(argv_text.end(), process_spec.args.begin(), process_spec.args.end());
  std::vector<char*> argv;
  argv.reserve(argv_text.size() + 1);
  for (std::string& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = process_spec.env;
  std::vector<char*> envp;
  envp.reserve(env_text.size() + 1);
  for (std::string& entry : env_text) envp.push_back(entry.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    close_all();
    return failed(spawned);
  }
  // Keep the parent's ends only.
  close_fd(pipes[0][0]);
  close_fd(pipes[1][1]);
  close_fd(pipes[2][1]);
  return std::make_unique<PosixProcess>(pid, pipes[0][1], pipes[1][0], pipes[2][0]);
}

std::expected<std::unique_ptr<Process>, std::string> start_process(const ProcessSpec& process_spec) {
  auto started = spawn_process(process_spec);
  if (!started)
    return std::unexpected("cannot start " + process_spec.program.string() + ": " +
                           os_error_text(started.error().value()));
  return std::move(*started);
}

std::vector<std::string> kept_environment() { return kept_environment(process_env); }

std::vector<std::string> kept_environment(const EnvLookup& env) {
  static constexpr std::array<const char*, 9> names = {
      "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "HOME",
      "LANG",    "LC_ALL",          "LC_CTYPE",   "LC_MESSAGES"};
  std::vector<std::string> kept;
  for (const char* name : names)
    if (std::optional<std::string> value = env(name)) kept.push_back(std::string(name) + "=" + *value);
  return kept;
}

}  // namespace vesk::platform
