// The Windows record is data on every system, so that a Windows backend only has to choose
// it and its values stay checked wherever the tests run.
#include <array>

#include "platform/game_platform.hpp"

namespace vesk::platform {
namespace {

constexpr std::array<std::string_view, 2> refused_natives = {"-natives-windows-arm64.jar", "-natives-windows-x86.jar"};

// After %APPDATA%\.minecraft: the Microsoft Store package's data folder, then Program Files.
constexpr std::array<EnvFolder, 3> launcher_installations = {
    EnvFolder{"LOCALAPPDATA", "Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Local"},
    EnvFolder{"ProgramFiles(x86)", "Minecraft Launcher"},
    EnvFolder{"ProgramFiles", "Minecraft Launcher"},
};

constexpr GamePlatform windows{
    .rules_os_name = "windows",
    .rules_arch = "amd64",
    .rules_os_version = "10.0",
    .native_suffix = "-natives-windows.jar",
    .refused_native_suffixes = refused_natives,
    .java_runtime_key = "windows-x64",
    .java_exe = "bin/java.exe",
    .java_licence_folder = "jre.bundle/Contents/Home/legal/",
    .launcher_game_dir = {"APPDATA", ".minecraft"},
    .launcher_dir_unset_text = "Windows AppData is unavailable.",
    .launcher_dir_invalid_text = "Invalid AppData folder.",
    .launcher_installations = launcher_installations,
    .launcher_game_dir_text = "%APPDATA%\\.minecraft",
    .message_path_separator = '\\',
    .status_os = "windows",
    .status_arch = "x86_64",
    .path_list = PathListRule::windows,
};

}  // namespace

const GamePlatform& windows_game_platform() { return windows; }

}  // namespace vesk::platform
