#include "runtime/game_process.hpp"

#include <memory>

#include "runtime/game_command.hpp"
#include "runtime/launch_arguments.hpp"
#include "runtime/output_capture.hpp"

namespace vesk::runtime {

std::expected<ChildProcessGuard, std::string> start_game_process(const GameLaunch& launch,
                                                                 std::string_view access_token,
                                                                 const platform::EnvLookup& env) {
  platform::ProcessSpec process_spec = game_command(launch.java_exe, env);
  process_spec.working_dir = launch.working_folder;
  process_spec.args = launch.jvm_arguments;
  process_spec.stdin_mode = platform::StreamMode::pipe;
  process_spec.stdout_mode = platform::StreamMode::pipe;
  process_spec.stderr_mode = platform::StreamMode::pipe;
  auto spawned = platform::spawn_process(process_spec);
  if (!spawned) return std::unexpected(java_start_error(spawned.error()));
  ChildProcessGuard child(std::move(*spawned));

  auto token = std::make_shared<const std::string>(access_token);
  const int out = child.process().take_stdout();
  if (out < 0) return std::unexpected(std::string(missing_game_output_text));
  if (auto started = spawn_output_pump(out, launch.log_file, token); !started) return std::unexpected(started.error());
  const int err = child.process().take_stderr();
  if (err < 0) return std::unexpected(std::string(missing_game_error_output_text));
  if (auto started = spawn_output_pump(err, launch.log_file, token); !started) return std::unexpected(started.error());
  const int in = child.process().take_stdin();
  if (in < 0) return std::unexpected(std::string(missing_launcher_input_text));
  if (auto written = write_launch_arguments(in, launch.game_arguments); !written)
    return std::unexpected(written.error());
  return child;
}

}  // namespace vesk::runtime
