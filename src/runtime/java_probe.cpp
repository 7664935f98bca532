#include "runtime/java_probe.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "common/str_cat.hpp"
#include "common/utf8.hpp"
#include "install/file_handle.hpp"
#include "routines/error_text.hpp"
#include "routines/safe_join.hpp"
#include "runtime/child_process_guard.hpp"
#include "runtime/game_command.hpp"
#include "runtime/launch_check.hpp"
#include "runtime/launch_files.hpp"
#include "runtime/log_head.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {
namespace {

using Clock = std::chrono::steady_clock;

std::uint64_t elapsed_ms(Clock::time_point start) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

nlohmann::ordered_json java_probe_json(const JavaProbe& probe) {
  nlohmann::ordered_json out;
  out["pid"] = probe.pid;
  out["exitCode"] = probe.exit_code ? nlohmann::ordered_json(*probe.exit_code) : nlohmann::ordered_json(nullptr);
  out["success"] = probe.success;
  out["timedOut"] = probe.timed_out;
  out["durationMs"] = probe.duration_ms;
  out["ramMb"] = probe.ram_mb;
  out["logPath"] = probe.log_path;
  out["output"] = probe.output;
  return out;
}

std::string probe_log_name(std::uint64_t nanos_since_epoch) {
  return str_cat("jvm-probe-", static_cast<long long>(::getpid()), "-", nanos_since_epoch, ".log");
}

std::expected<JavaProbe, std::string> run_probe_process(platform::ProcessSpec command,
                                                        const std::filesystem::path& log_path, std::uint32_t ram_mb,
                                                        const ProbeLimits& limits) {
  const install::FileHandle out(::open(log_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out.valid()) {
    return errno_failure(errno);
  }
  const install::FileHandle err(::fcntl(out.get(), F_DUPFD_CLOEXEC, 0));
  if (!err.valid()) {
    return errno_failure(errno);
  }
  command.stdin_mode = platform::StreamMode::null;
  command.stdout_mode = platform::StreamMode::descriptor;
  command.stdout_target = out.get();
  command.stderr_mode = platform::StreamMode::descriptor;
  command.stderr_target = err.get();

  const auto start = Clock::now();
  auto started = platform::spawn_process(command);
  if (!started) {
    return std::unexpected(routines::io_error_text(started.error()));
  }
  ChildProcessGuard child(std::move(*started));
  const auto pid = child.pid();

  bool exited = false;
  std::int32_t exit_code = 0;
  for (;;) {
    const auto status = child.try_wait();
    if (!status) {
      return std::unexpected(status.error());
    }
    if (*status) {
      exited = true;
      exit_code = **status;
      break;
    }
    if (Clock::now() - start >= limits.run_limit) {
      const auto killed = child.kill_and_wait();
      if (!killed) {
        return std::unexpected(killed.error());
      }
      exit_code = *killed;
      break;
    }
    std::this_thread::sleep_for(limits.poll_interval);
  }

  auto output = read_log_head(log_path, probe_output_cut_text);
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  return JavaProbe{
      .pid = pid,
      .exit_code = exit_code,
      .success = exited && exit_code == 0,
      .timed_out = !exited,
      .duration_ms = elapsed_ms(start),
      .ram_mb = ram_mb,
      .log_path = decode_utf8_lossy(log_path.string()),
      .output = std::move(*output),
  };
}

std::expected<JavaProbe, std::string> probe_java(const std::filesystem::path& root, const JavaProbeSettings& settings) {
  auto profile = find_installed_profile(settings.profile);
  if (!profile) {
    return std::unexpected(std::move(profile.error()));
  }
  auto game_dir = profile->profile_dir;
  const auto plan = plan_installed_profile(root, std::move(*profile), settings.profile);
  if (!plan) {
    return std::unexpected(plan.error());
  }
  const auto ram_mb = launch_check_of(*plan).ram_mb;
  if (!is_trial_ram_mb(ram_mb)) {
    return std::unexpected(std::string(probe_ram_range_text));
  }
  const auto logs = routines::safe_join(root, "logs");
  if (!logs) {
    return std::unexpected(logs.error());
  }
  std::error_code error;
  std::filesystem::create_directories(*logs, error);
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  const auto now = settings.clock();
  if (!now) {
    return std::unexpected(now.error());
  }
  const auto log_path = routines::safe_join(root, "logs/" + probe_log_name(*now));
  if (!log_path) {
    return std::unexpected(log_path.error());
  }
  auto command = game_command(plan->java_exe, settings.profile.env);
  command.working_dir = std::move(game_dir);
  command.args = {"-Xms256m", str_cat("-Xmx", ram_mb, "m"), "-XshowSettings:vm", "-version"};
  return run_probe_process(std::move(command), *log_path, ram_mb, settings.limits);
}

std::expected<JavaProbe, std::string> run_java_probe(const std::filesystem::path& root,
                                                     const JavaProbeSettings& settings) {
  return run_as_check([&] { return probe_java(root, settings); });
}

}  // namespace vesk::runtime
