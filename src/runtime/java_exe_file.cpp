#include "runtime/java_exe_file.hpp"

#include <system_error>

namespace vesk::runtime {

bool is_runnable_java_file(const std::filesystem::path& exe, const platform::GamePlatform& game_platform) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(exe, error);
  if (error || !fs::is_regular_file(status)) return false;
  if (!game_platform.java_exe_needs_execute_bit) return true;
  constexpr fs::perms any_execute = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  return (status.permissions() & any_execute) != fs::perms::none;
}

}  // namespace vesk::runtime
