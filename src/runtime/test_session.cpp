#include "runtime/test_session.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "routines/error_text.hpp"
#include "routines/runtime_busy.hpp"
#include "routines/safe_join.hpp"
#include "runtime/embedded_classes.hpp"
#include "runtime/game_command.hpp"
#include "runtime/launch_files.hpp"
#include "runtime/launcher_java.hpp"
#include "runtime/session_monitor.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {

namespace {

std::unexpected<std::string> fail_with(std::string_view text) { return std::unexpected(std::string(text)); }

// Gives the busy flag back on every way out of a failed start; a begun session owns it.
class BusyRelease {
 public:
  BusyRelease() = default;
  BusyRelease(const BusyRelease&) = delete;
  BusyRelease& operator=(const BusyRelease&) = delete;
  ~BusyRelease() {
    if (armed_) routines::release_runtime_busy();
  }
  void disarm() { armed_ = false; }

 private:
  bool armed_ = true;
};

struct ProbeStart {
  platform::ProcessSpec command;
  std::filesystem::path log_file;
  std::uint32_t ram_mb = 0;
};

// Steps up to the start: RAM, Java, the session folder and the class file.
std::expected<ProbeStart, std::string> prepare_probe_start(const std::filesystem::path& root, bool fail,
                                                           const platform::EnvLookup& env) {
  const std::uint32_t ram_mb = load_ram_setting(root);
  if (!is_trial_ram_mb(ram_mb)) return fail_with(invalid_stored_ram_text);
  const std::optional<std::filesystem::path> java = find_launcher_java_exe(env);
  if (!java) return fail_with(launcher_java_missing_text);

  auto logs = routines::safe_join(root, "logs");
  if (!logs) return std::unexpected(logs.error());
  std::error_code error;
  std::filesystem::create_directories(*logs, error);
  if (error) return std::unexpected(routines::io_error_text(error));
  auto stamp = epoch_nanoseconds_text();
  if (!stamp) return std::unexpected(stamp.error());
  auto folder = routines::safe_join(root, "logs/session-" + std::to_string(::getpid()) + "-" + *stamp);
  if (!folder) return std::unexpected(folder.error());
  if (auto made = create_new_folder(*folder); !made) return std::unexpected(made.error());
  auto class_file = create_new_file(*folder / "PoltaruSessionProbe.class");
  if (!class_file) return std::unexpected(class_file.error());
  if (auto written = write_and_close(*class_file, session_probe_class_bytes()); !written)
    return std::unexpected(written.error());

  platform::ProcessSpec command = game_command(*java, env);
  command.working_dir = *folder;
  command.args = {"-Xms256m", "-Xmx" + std::to_string(ram_mb) + "m", "-cp", folder->string(),
                  std::string(session_probe_class_name)};
  if (fail) command.args.emplace_back("fail");
  return ProbeStart{std::move(command), *folder / session_log_file_name, ram_mb};
}

}  // namespace

std::expected<void, std::string> spawn_probe_process(SessionAccess& session, platform::ProcessSpec command,
                                                     const std::filesystem::path& log_file, std::uint32_t ram_mb) {
  BusyRelease busy;
  if (session.record().child) return fail_with(test_session_running_text);
  auto out = create_new_file(log_file);
  if (!out) return std::unexpected(out.error());
  const int err = ::fcntl(*out, F_DUPFD_CLOEXEC, 3);
  if (err < 0) {
    const int code = errno;
    ::close(*out);
    return std::unexpected(routines::io_error_text(std::error_code(code, std::system_category())));
  }
  command.stdin_mode = platform::StreamMode::null;
  command.stdout_mode = platform::StreamMode::descriptor;
  command.stdout_target = *out;
  command.stderr_mode = platform::StreamMode::descriptor;
  command.stderr_target = err;
  auto spawned = platform::spawn_process(command);
  ::close(*out);
  ::close(err);
  if (!spawned) return std::unexpected(routines::io_error_text(spawned.error()));
  busy.disarm();
  begin_game_session(session, ChildProcessGuard(std::move(*spawned)), log_file, ram_mb, false);
  return {};
}

std::expected<GameSession, std::string> runtime_session_start(
    const std::expected<std::filesystem::path, std::string>& runtime_root, bool fail, GameSessionStore& store,
    const platform::EnvLookup& env) {
  auto session = store.lock();
  if (!session) return std::unexpected(session.error());
  refresh_game_session(*session);
  if (session->record().child) return fail_with(test_session_running_text);
  if (!routines::try_take_runtime_busy()) return fail_with(runtime_busy_text);
  std::optional<ProbeStart> start;
  {
    BusyRelease busy;
    if (!runtime_root) return std::unexpected(runtime_root.error());
    auto prepared = prepare_probe_start(*runtime_root, fail, env);
    if (!prepared) return std::unexpected(prepared.error());
    start = std::move(*prepared);
    busy.disarm();
  }
  // From here the flag is spawn_probe_process's to give back on failure, then the session's.
  if (auto spawned = spawn_probe_process(*session, std::move(start->command), start->log_file, start->ram_mb); !spawned)
    return std::unexpected(spawned.error());
  if (auto monitored = spawn_session_monitor(*session); !monitored) return std::unexpected(monitored.error());
  return snapshot_game_session(*session);
}

}  // namespace vesk::runtime
