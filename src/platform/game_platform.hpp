#pragma once
// The game's view of the operating system: the values with which the game publisher's
// documents, its Java runtime index and the official launcher name this system. Each
// backend chooses one record; the records themselves are constant data, so the code
// above reads them and never writes an operating-system value of its own. Thread-safe.

#include <span>
#include <string>
#include <string_view>

#include "platform/path_list.hpp"

namespace vesk::platform {

// A folder named by an environment variable (an absolute path) and a relative path below it.
struct EnvFolder {
  std::string_view variable;
  std::string_view relative;  // '/'-separated
};

struct GamePlatform {
  // The system the library and argument rules are answered for (never the machine itself).
  std::string_view rules_os_name;     // rule "os"/"name", and the key of a "natives" map
  std::string_view rules_arch;        // searched by rule "os"/"arch" patterns
  std::string_view rules_os_version;  // searched by rule "os"/"version" patterns

  // Native-library archives: the one kind this system loads, and those of its other
  // processors, which are neither installed nor put on the classpath.
  std::string_view native_suffix;
  std::span<const std::string_view> refused_native_suffixes;

  // The member of the publisher's Java runtime index that holds this system's builds.
  std::string_view java_runtime_key;
  // The Java executable, relative to a Java home.
  std::string_view java_exe;
  // Whether that file must carry an execute permission bit to run (false where files have none).
  bool java_exe_needs_execute_bit = false;
  // The folder of a Java home, ending in '/', that holds the licences: the one place where
  // the runtime's manifest may carry links (each copied in as a regular file).
  std::string_view java_licence_folder;

  // The official launcher's game folder, and the texts when its variable is not set or is
  // not an absolute path.
  EnvFolder launcher_game_dir;
  std::string_view launcher_dir_unset_text;
  std::string_view launcher_dir_invalid_text;
  // Further installation folders of the launcher, searched for its Java after the game
  // folder, in this order.
  std::span<const EnvFolder> launcher_installations;
  // The game folder as messages name it, and the separator messages write below it.
  std::string_view launcher_game_dir_text;
  char message_path_separator = '/';

  // What the runtime status reports as the build's system and processor.
  std::string_view status_os;
  std::string_view status_arch;

  // How a Java classpath (and PATH) is written.
  PathListRule path_list = PathListRule::posix;
};

// 64-bit Windows on x86-64: the values the Windows program has always used.
[[nodiscard]] const GamePlatform& windows_game_platform();
// 64-bit Linux on x86-64.
[[nodiscard]] const GamePlatform& linux_game_platform();

// The record of the system this build is for (the backend's choice).
[[nodiscard]] const GamePlatform& game_platform();

// A folder below the launcher's game folder as messages name it: the record's folder text, its
// separator and the name ("~/.minecraft/name" on Linux).
[[nodiscard]] std::string launcher_folder_text(const GamePlatform& game_platform, std::string_view name);

// The Java executable's file name (the last segment of `java_exe`).
[[nodiscard]] std::string_view java_exe_name(const GamePlatform& game_platform);

}  // namespace vesk::platform
