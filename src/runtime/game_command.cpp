#include "runtime/game_command.hpp"

#include "routines/error_text.hpp"

namespace vesk::runtime {

platform::ProcessSpec game_command(const std::filesystem::path& java_exe, const platform::EnvLookup& env) {
  platform::ProcessSpec process_spec;
  process_spec.program = java_exe;
  process_spec.env = platform::kept_environment(env);
  return process_spec;
}

std::string java_start_error(const std::error_code& error) {
  return std::string(java_start_prefix) + routines::io_error_text(error);
}

}  // namespace vesk::runtime
