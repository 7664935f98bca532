#include "platform/game_platform.hpp"

namespace vesk::platform {

std::string launcher_folder_text(const GamePlatform& game_platform, std::string_view name) {
  std::string text(game_platform.launcher_game_dir_text);
  text += game_platform.message_path_separator;
  text += name;
  return text;
}

std::string_view java_exe_name(const GamePlatform& game_platform) {
  const auto exe = game_platform.java_exe;
  const auto slash = exe.rfind('/');
  return slash == std::string_view::npos ? exe : exe.substr(slash + 1);
}

}  // namespace vesk::platform
