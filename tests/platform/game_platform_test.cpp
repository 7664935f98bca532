#include "platform/game_platform.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::platform {
namespace {

using Texts = std::vector<std::string>;

struct Row {
  const char* field;
  std::string value;
};

Texts texts(std::span<const std::string_view> values) { return Texts(values.begin(), values.end()); }

std::string folders(std::span<const EnvFolder> values) {
  std::string out;
  for (const auto& folder : values) out += std::string(folder.variable) + "=" + std::string(folder.relative) + ";";
  return out;
}

// Every field of a record as text, so one table pins the whole record.
std::vector<Row> rows(const GamePlatform& p) {
  return {
      {"rules_os_name", std::string(p.rules_os_name)},
      {"rules_arch", std::string(p.rules_arch)},
      {"rules_os_version", std::string(p.rules_os_version)},
      {"native_suffix", std::string(p.native_suffix)},
      {"java_runtime_key", std::string(p.java_runtime_key)},
      {"java_exe", std::string(p.java_exe)},
      {"java_exe_name", std::string(java_exe_name(p))},
      {"java_exe_needs_execute_bit", p.java_exe_needs_execute_bit ? "yes" : "no"},
      {"java_licence_folder", std::string(p.java_licence_folder)},
      {"launcher_game_dir",
       std::string(p.launcher_game_dir.variable) + "=" + std::string(p.launcher_game_dir.relative)},
      {"launcher_dir_unset_text", std::string(p.launcher_dir_unset_text)},
      {"launcher_dir_invalid_text", std::string(p.launcher_dir_invalid_text)},
      {"launcher_installations", folders(p.launcher_installations)},
      {"profile folder text", launcher_folder_text(p, "poltaru-26.3")},
      {"status_os", std::string(p.status_os)},
      {"status_arch", std::string(p.status_arch)},
      {"classpath separator", std::string(1, path_list_separator(p.path_list))},
  };
}

void expect_record(const GamePlatform& record, const std::vector<Row>& expected, const Texts& refused) {
  const auto actual = rows(record);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_STREQ(actual[i].field, expected[i].field);
    EXPECT_EQ(actual[i].value, expected[i].value) << expected[i].field;
  }
  EXPECT_EQ(texts(record.refused_native_suffixes), refused);
}

TEST(GamePlatform, WindowsRecord) {
  const GamePlatform& windows = windows_game_platform();
  expect_record(windows,
                {
                    {"rules_os_name", "windows"},
                    {"rules_arch", "amd64"},
                    {"rules_os_version", "10.0"},
                    {"native_suffix", "-natives-windows.jar"},
                    {"java_runtime_key", "windows-x64"},
                    {"java_exe", "bin/java.exe"},
                    {"java_exe_name", "java.exe"},
                    {"java_exe_needs_execute_bit", "no"},
                    {"java_licence_folder", "jre.bundle/Contents/Home/legal/"},
                    {"launcher_game_dir", "APPDATA=.minecraft"},
                    {"launcher_dir_unset_text", "Windows AppData is unavailable."},
                    {"launcher_dir_invalid_text", "Invalid AppData folder."},
                    {"launcher_installations",
                     "LOCALAPPDATA=Packages/Microsoft.4297127D64EC6_8wekyb3d8bbwe/LocalCache/Local;"
                     "ProgramFiles(x86)=Minecraft Launcher;ProgramFiles=Minecraft Launcher;"},
                    {"profile folder text", "%APPDATA%\\.minecraft\\poltaru-26.3"},
                    {"status_os", "windows"},
                    {"status_arch", "x86_64"},
                    {"classpath separator", ";"},
                },
                {"-natives-windows-arm64.jar", "-natives-windows-x86.jar"});
  EXPECT_EQ(windows.path_list, PathListRule::windows);
}

TEST(GamePlatform, LinuxRecord) {
  const GamePlatform& linux_record = linux_game_platform();
  expect_record(linux_record,
                {
                    {"rules_os_name", "linux"},
                    {"rules_arch", "amd64"},
                    {"rules_os_version", "6.1"},
                    {"native_suffix", "-natives-linux.jar"},
                    {"java_runtime_key", "linux"},
                    {"java_exe", "bin/java"},
                    {"java_exe_name", "java"},
                    {"java_exe_needs_execute_bit", "yes"},
                    {"java_licence_folder", "legal/"},
                    {"launcher_game_dir", "HOME=.minecraft"},
                    {"launcher_dir_unset_text", "The home folder (HOME) is unavailable."},
                    {"launcher_dir_invalid_text", "Invalid home folder (HOME)."},
                    {"launcher_installations", ""},
                    {"profile folder text", "~/.minecraft/poltaru-26.3"},
                    {"status_os", "linux"},
                    {"status_arch", "x86_64"},
                    {"classpath separator", ":"},
                },
                {"-natives-linux-arm64.jar", "-natives-linux-arm32.jar"});
  EXPECT_EQ(linux_record.path_list, PathListRule::posix);
}

TEST(GamePlatform, TheLinuxBackendChoosesTheLinuxRecord) { EXPECT_EQ(&game_platform(), &linux_game_platform()); }

}  // namespace
}  // namespace vesk::platform
