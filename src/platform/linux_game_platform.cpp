#include <array>

#include "platform/game_platform.hpp"

namespace vesk::platform {
namespace {

constexpr std::array<std::string_view, 2> refused_natives = {"-natives-linux-arm64.jar", "-natives-linux-arm32.jar"};

constexpr GamePlatform linux_x64{
    .rules_os_name = "linux",
    // The name the JVM gives x86-64 on Linux as well.
    .rules_arch = "amd64",
    // Rules are answered for a fixed system, not for this machine: the kernel series of the
    // Debian release the build targets. The publisher's documents set no version condition
    // for Linux.
    .rules_os_version = "6.1",
    .native_suffix = "-natives-linux.jar",
    .refused_native_suffixes = refused_natives,
    .java_runtime_key = "linux",
    .java_exe = "bin/java",
    .java_exe_needs_execute_bit = true,
    // A Linux Java home keeps one copy of each licence in "legal/java.base" and links to it
    // from every other module's folder.
    .java_licence_folder = "legal/",
    .launcher_game_dir = {"HOME", ".minecraft"},
    .launcher_dir_unset_text = "The home folder (HOME) is unavailable.",
    .launcher_dir_invalid_text = "Invalid home folder (HOME).",
    // The Linux launcher keeps its runtimes in the game folder only.
    .launcher_installations = {},
    .launcher_game_dir_text = "~/.minecraft",
    .message_path_separator = '/',
    .status_os = "linux",
    .status_arch = "x86_64",
    .path_list = PathListRule::posix,
};

}  // namespace

const GamePlatform& linux_game_platform() { return linux_x64; }

}  // namespace vesk::platform
