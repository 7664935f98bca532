// The runtime status record and the bodies of runtime_status, runtime_prepare,
// runtime_save_ram and runtime_install, against temporary trees.
#include "runtime/runtime_status.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_env.hpp"
#include "installed_world.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/inline_commands.hpp"
#include "runtime/settings.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;
using vesk::testing::env_of;
using vesk::testing::TempTree;

// A disk query that answers a fixed number and remembers which folder it was asked about.
struct RecordingDisk {
  std::optional<fs::path> asked;
  std::optional<std::uint64_t> answer = 123'456'789;

  platform::DiskSpaceQuery query() {
    return [this](const fs::path& folder) -> std::expected<std::uint64_t, std::error_code> {
      asked = folder;
      if (!answer) return std::unexpected(std::make_error_code(std::errc::io_error));
      return *answer;
    };
  }
};

// Nothing of this machine: an empty environment and the recording disk.
RuntimeStatusSources isolated(RecordingDisk& disk) {
  RuntimeStatusSources sources;
  sources.env = env_of({});
  sources.profile.env = env_of({});
  sources.disk_space = disk.query();
  return sources;
}

TEST(RuntimeStatus, AFreshMachineBeforeTheRootExists) {
  TempTree tree;
  const fs::path root = tree.root() / "AppData/net.example/poltaru-runtime";
  RecordingDisk disk;
  const RuntimeStatus status = collect_runtime_status(root, isolated(disk));

  EXPECT_EQ(status, (RuntimeStatus{.os = "linux",
                                   .arch = "x86_64",
                                   .root = root.string(),
                                   .prepared = false,
                                   .java = std::nullopt,
                                   .managed_java = false,
                                   .free_bytes = 123'456'789,
                                   .ram_mb = 4096,
                                   .installed_version = std::nullopt,
                                   .cindral_profile_ready = false,
                                   .managed_cindral_ready = false}));
  EXPECT_EQ(disk.asked, tree.root()) << "the nearest existing folder on the way up";
  EXPECT_FALSE(fs::exists(root)) << "the status writes nothing";
}

TEST(RuntimeStatus, TheNamesAreTheGamePlatforms) {
  RecordingDisk disk;
  RuntimeStatusSources sources = isolated(disk);
  sources.game_platform = platform::windows_game_platform();
  const RuntimeStatus status = collect_runtime_status(fs::path("/nonexistent/r"), sources);
  EXPECT_EQ(status.os, "windows");
  EXPECT_EQ(status.arch, "x86_64");
}

// With this machine's variables and no test sources at all: a Java 25 home in JAVA_HOME
// (a fake one, its java a script running this machine's Java) is the Java the status shows.
TEST(RuntimeStatus, AJava25InJavaHomeOnThisMachine) {
  const auto machine = vesk::testing::machine_java();
  if (!machine) GTEST_SKIP() << "no java on PATH";
  TempTree tree;
  tree.write("jdk-25/release", "IMPLEMENTOR=\"Fixture\"\nJAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"x86_64\"\n");
  const auto java = tree.write("jdk-25/bin/java", "#!/bin/sh\nexec '" + machine->string() + "' \"$@\"\n");
  fs::permissions(java, fs::perms::owner_all);
  // The variables are put back afterwards for the tests that follow in the same process.
  struct Restore {
    std::optional<std::string> java_home = platform::process_env("JAVA_HOME");
    std::optional<std::string> home = platform::process_env("HOME");
    static void put(const char* name, const std::optional<std::string>& value) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
    ~Restore() {
      put("JAVA_HOME", java_home);
      put("HOME", home);
    }
  } restore;
  ASSERT_EQ(::setenv("JAVA_HOME", (tree.root() / "jdk-25").c_str(), 1), 0);
  ASSERT_EQ(::setenv("HOME", (tree.root() / "home").c_str(), 1), 0);
  const RuntimeStatus status = collect_runtime_status(tree.root() / "runtime");
  ASSERT_TRUE(status.java);
  EXPECT_EQ(*status.java, (JavaInfo{fs::canonical(java).string(), "25.0.1", "Minecraft Launcher"}));
  EXPECT_FALSE(status.managed_java);
  EXPECT_EQ(status.os, "linux");
  const auto json = runtime_status_json(status);
  EXPECT_EQ(json["java"]["version"], "25.0.1");

  // Without HOME there is no launcher folder; the same home is shown as JAVA_HOME's.
  ASSERT_EQ(::unsetenv("HOME"), 0);
  const RuntimeStatus without_home = collect_runtime_status(tree.root() / "runtime");
  ASSERT_TRUE(without_home.java);
  EXPECT_EQ(without_home.java->source, "JAVA_HOME");
  EXPECT_EQ(without_home.java->version, std::optional<std::string>("25.0.1"));
}

TEST(RuntimeStatus, FreeBytesFollowTheNearestFolderAndFailuresAreNull) {
  TempTree tree;
  tree.write("root-is-a-file", "x");
  struct Case {
    const char* name;
    fs::path root;
    std::optional<std::uint64_t> answer;
    std::optional<fs::path> asked;
    std::optional<std::uint64_t> free_bytes;
  };
  const std::vector<Case> cases = {
      {"existing root", tree.root(), 5, tree.root(), 5},
      {"missing levels", tree.root() / "a/b/c", 6, tree.root(), 6},
      {"a file on the way", tree.root() / "root-is-a-file/poltaru-runtime", 7, tree.root(), 7},
      {"query fails", tree.root() / "a", std::nullopt, tree.root(), std::nullopt},
      {"relative path with nothing existing", fs::path("no-such-folder-here/x"), 8, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    RecordingDisk disk;
    disk.answer = c.answer;
    EXPECT_EQ(free_bytes_near(c.root, disk.query()), c.free_bytes) << c.name;
    EXPECT_EQ(disk.asked, c.asked) << c.name;
  }
}

TEST(RuntimeStatus, TheRealQueryAnswersForTheTemporaryFolder) {
  TempTree tree;
  const auto bytes = free_bytes_near(tree.root() / "missing", platform::available_disk_bytes);
  ASSERT_TRUE(bytes);
  EXPECT_GT(*bytes, 0u);
  const auto missing = platform::available_disk_bytes(tree.root() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().value(), ENOENT);
}

TEST(RuntimeStatus, RecordIsCompactWithTheElevenKeysInOrder) {
  RuntimeStatus status{.os = "linux",
                       .arch = "x86_64",
                       .root = "/r",
                       .prepared = true,
                       .java = JavaInfo{"/j/bin/java", std::nullopt, "managed"},
                       .managed_java = true,
                       .free_bytes = std::nullopt,
                       .ram_mb = 8704,
                       .installed_version = "1.0.4",
                       .cindral_profile_ready = false,
                       .managed_cindral_ready = true};
  EXPECT_EQ(runtime_status_json(status).dump(),
            R"({"os":"linux","arch":"x86_64","root":"/r","prepared":true,)"
            R"("java":{"path":"/j/bin/java","version":null,"source":"managed"},"managedJava":true,)"
            R"("freeBytes":null,"ramMb":8704,"installedVersion":"1.0.4","cindralProfileReady":false,)"
            R"("managedCindralReady":true})");
  status.java.reset();
  status.free_bytes = 18'446'744'073'709'551'615u;
  status.installed_version.reset();
  const auto value = runtime_status_json(status);
  EXPECT_TRUE(value["java"].is_null());
  EXPECT_EQ(value["freeBytes"].dump(), "18446744073709551615");
  EXPECT_TRUE(value["installedVersion"].is_null());
}

TEST(RuntimeStatus, RootWithInvalidUtf8IsShownWithReplacementCharacters) {
  RecordingDisk disk;
  const RuntimeStatus status = collect_runtime_status(fs::path("/nonexistent/caf\xe9/poltaru-runtime"), isolated(disk));
  EXPECT_EQ(status.root, "/nonexistent/caf\xef\xbf\xbd/poltaru-runtime");
  EXPECT_NO_THROW((void)runtime_status_json(status).dump());
}

// A Java executable below the tree that may be run.
void write_java(const TempTree& tree, std::string_view rel) {
  const fs::path written = tree.write(rel, "#!/bin/sh\n");
  fs::permissions(written, fs::perms::owner_exec, fs::perm_options::add);
}

TEST(RuntimeStatus, JavaSourcesAndTheManagedMark) {
  struct Case {
    const char* name;
    void (*make)(const TempTree& tree);
    bool with_java_home;
    std::optional<std::string> source;
    bool managed;
  };
  const Case cases[] = {
      {"no java anywhere", [](const TempTree&) {}, false, std::nullopt, false},
      {"JAVA_HOME with Java 17",
       [](const TempTree& t) {
         t.write("jdk17/release", "JAVA_VERSION=\"17.0.9\"\n");
         write_java(t, "jdk17/bin/java");
       },
       true, "JAVA_HOME", false},
      {"managed java below the root",
       [](const TempTree& t) {
         t.write("runtime/java/release", "JAVA_VERSION=\"25.0.1\"\n");
         write_java(t, "runtime/java/bin/java");
       },
       false, "managed", true},
      {"managed java wins over JAVA_HOME",
       [](const TempTree& t) {
         write_java(t, "runtime/java/bin/java");
         write_java(t, "jdk17/bin/java");
       },
       true, "managed", true},
      {"a managed java that may not be run is not reported",
       [](const TempTree& t) {
         t.write("runtime/java/bin/java", "#!/bin/sh\n");
         write_java(t, "jdk17/bin/java");
       },
       true, "JAVA_HOME", false},
  };
  for (const auto& c : cases) {
    TempTree tree;
    c.make(tree);
    RecordingDisk disk;
    RuntimeStatusSources sources = isolated(disk);
    if (c.with_java_home) sources.env = env_of({{"JAVA_HOME", (tree.root() / "jdk17").string()}});
    const RuntimeStatus status = collect_runtime_status(tree.root() / "runtime", sources);
    EXPECT_EQ(status.java ? std::optional<std::string>(status.java->source) : std::nullopt, c.source) << c.name;
    EXPECT_EQ(status.managed_java, c.managed) << c.name;
  }
}

TEST(RuntimeStatus, PrepareCreatesTheThreeFoldersAndStopsAtTheFirstFailure) {
  TempTree tree;
  const fs::path root = tree.root() / "deep/poltaru-runtime";
  RecordingDisk disk;
  const auto prepared = prepare_runtime(root, isolated(disk));
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_TRUE(prepared->prepared);
  EXPECT_TRUE(collect_runtime_status(root, isolated(disk)).prepared);
  ASSERT_TRUE(prepare_runtime(root, isolated(disk))) << "existing folders are fine";

  TempTree other;
  const fs::path blocked = other.root() / "poltaru-runtime";
  other.write("poltaru-runtime/java", "a file where a folder belongs");
  const auto failed = prepare_runtime(blocked, isolated(disk));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Not a directory (os error 20)") << "the system's own text";
  EXPECT_TRUE(fs::is_directory(blocked / "game")) << "made before the failure and kept";
  EXPECT_FALSE(fs::exists(blocked / "downloads"));
  EXPECT_FALSE(collect_runtime_status(blocked, isolated(disk)).prepared);
}

TEST(RuntimeStatus, ReadyMarkerAndStoredRamShowUp) {
  TempTree tree;
  const fs::path root = tree.root() / "poltaru-runtime";
  tree.write("poltaru-runtime/cindral/ready", "1.0.4");
  tree.write("poltaru-runtime/settings.json", "{\"ramMb\": 6144}");
  RecordingDisk disk;
  const RuntimeStatus status = collect_runtime_status(root, isolated(disk));
  EXPECT_TRUE(status.managed_cindral_ready);
  EXPECT_EQ(status.ram_mb, 6144u);
  tree.write("poltaru-runtime/settings.json", "{\"ramMb\": 6000}");
  EXPECT_EQ(collect_runtime_status(root, isolated(disk)).ram_mb, 4096u) << "an unusable value reads as the default";
}

TEST(RuntimeStatus, RamSettingIsCheckedBeforeAnythingAndSavedWithTheNewStatus) {
  for (std::uint32_t bad : {0u, 512u, 1023u, 1025u, 4000u, 32769u, 33280u}) {
    EXPECT_EQ(check_ram_setting(bad), std::unexpected(std::string("RAM: 1024\u201332768 MiB, po 512 MiB."))) << bad;
  }
  EXPECT_EQ(std::string(ram_range_text).size(), 34u);
  TempTree tree;
  const fs::path root = tree.root() / "poltaru-runtime";
  RecordingDisk disk;
  for (std::uint32_t good : {1024u, 8704u, 32768u}) {
    ASSERT_TRUE(check_ram_setting(good)) << good;
    const auto saved = save_ram_setting(root, good, isolated(disk));
    ASSERT_TRUE(saved) << good << ": " << saved.error();
    EXPECT_EQ(saved->ram_mb, good);
    EXPECT_EQ(TempTree::read(root / "settings.json"), "{\n  \"ramMb\": " + std::to_string(good) + "\n}");
  }
}

TEST(RuntimeStatus, RamWriteFailureGivesTheSystemTextAndNoStatus) {
  TempTree tree;
  const fs::path root = tree.root() / "poltaru-runtime";
  // A folder where the file belongs: the final rename cannot replace it.
  tree.write("poltaru-runtime/settings.json/kept", "x");
  RecordingDisk disk;
  const auto saved = save_ram_setting(root, 4096, isolated(disk));
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "Is a directory (os error 21)");
  EXPECT_EQ(TempTree::read(root / "settings.json/kept"), "x");
  EXPECT_FALSE(disk.asked) << "no status is collected after a failed write";
}

std::optional<install::InstallProgress> progress_of(const install::InstallProgressState& state) {
  return state.snapshot();
}

TEST(RuntimeInstall, IdleAlwaysRefusesAndLeavesTheInterruptedPhase) {
  install::InstallProgressState progress;
  progress.set_phase("Stahování", 9);
  progress.add_downloaded_bytes(77);
  progress.set_file_name("a.jar");
  progress.set_remaining_bytes(5);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(run_runtime_install("/unused", progress),
              std::unexpected(std::string("Testovací instalátor je určen pro macOS ARM64")))
        << "round " << round;
    EXPECT_EQ(routines::runtime_busy_flag().load(), 0u) << "round " << round;
  }
  const auto after = progress_of(progress);
  ASSERT_TRUE(after);
  EXPECT_EQ(install_progress_record(*after).dump(),
            R"({"phase":"Instalace přerušena","current":0,"total":0,"downloadedBytes":0,"fileName":"",)"
            R"("remainingBytes":null})");
}

TEST(RuntimeInstall, ABusyFlagHeldElsewhereStaysWithItsHolder) {
  install::InstallProgressState progress;
  progress.set_phase("Stahování", 9);
  progress.add_downloaded_bytes(77);
  const auto before = progress_of(progress);
  ASSERT_TRUE(routines::try_take_runtime_busy());
  const auto refused = run_runtime_install("/unused", progress);
  const auto flag = routines::runtime_busy_flag().load();
  routines::release_runtime_busy();
  EXPECT_EQ(refused, std::unexpected(std::string("Instalace již probíhá")));
  EXPECT_EQ(flag, 1u);
  const auto after = progress_of(progress);
  ASSERT_TRUE(after && before);
  EXPECT_EQ(install_progress_record(*after), install_progress_record(*before));
}

TEST(RuntimeInstall, APoisonedProgressIsLeftAloneAndTheFlagStillFreed) {
  install::InstallProgressState progress;
  progress.update([](install::InstallProgress&) { throw std::runtime_error("fault while holding the lock"); });
  ASSERT_TRUE(progress.poisoned());
  EXPECT_EQ(run_runtime_install("/unused", progress),
            std::unexpected(std::string("Testovací instalátor je určen pro macOS ARM64")));
  EXPECT_TRUE(progress.poisoned());
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0u);
}

// The launcher's profile installed on the machine shows up as ready.
class RuntimeStatusWithProfile : public vesk::testing::InstalledWorldTest {};

TEST_F(RuntimeStatusWithProfile, TheLaunchersPreparedProfileIsReported) {
  RecordingDisk disk;
  RuntimeStatusSources sources = isolated(disk);
  sources.env = env_of(machine().env());
  sources.profile = settings();
  const RuntimeStatus status = collect_runtime_status(root(), sources);
  EXPECT_TRUE(status.cindral_profile_ready);
  ASSERT_TRUE(status.java);
  EXPECT_EQ(status.java->source, "Minecraft Launcher");
  EXPECT_EQ(status.java->version, "25.0.1");
  EXPECT_FALSE(status.managed_java);

  fs::remove(minecraft() / "poltaru-26.3" / std::string(world_map_jar_rel));
  EXPECT_FALSE(collect_runtime_status(root(), sources).cindral_profile_ready);
}

}  // namespace
}  // namespace vesk::runtime
