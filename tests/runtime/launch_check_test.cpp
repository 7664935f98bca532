// The installed profile, its plan and the launch check against a machine in a temporary tree.
#include "runtime/launch_check.hpp"

#include <gtest/gtest.h>

#include "installed_world.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;

class LaunchCheckTest : public vesk::testing::InstalledWorldTest {};

TEST_F(LaunchCheckTest, CompleteProfileAnswersThePlanSummary) {
  const auto check = run_launch_check(root(), settings());
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check->minecraft_version, "26.3");
  EXPECT_EQ(check->fabric_version, "0.20.1");
  EXPECT_TRUE(check->authentication_required);
  EXPECT_EQ(check->ram_mb, 4096u);
  EXPECT_EQ(check->java_version, "25.0.1");
  EXPECT_EQ(check->classpath_entries, world_->classpath_entries);
  EXPECT_EQ(check->jvm_argument_count, world_->jvm_arguments);
  EXPECT_EQ(check->game_argument_count, world_->game_arguments);
  EXPECT_EQ(check->checked_assets, world_->asset_names);
  EXPECT_EQ(check->native_jars, 1u);
  EXPECT_FALSE(check->main_class.empty());
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0) << "the flag is freed after the check";

  const auto json = launch_check_json(*check);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"minecraft", "fabric", "mainClass", "ramMb", "javaVersion",
                                            "classpathEntries", "nativeJars", "checkedAssets", "jvmArgumentCount",
                                            "gameArgumentCount", "authenticationRequired"}));
  EXPECT_EQ(json["authenticationRequired"], true);
  EXPECT_EQ(json["ramMb"], 4096);

  const auto profile = find_installed_profile(settings());
  ASSERT_TRUE(profile) << profile.error();
  EXPECT_EQ(profile->minecraft_dir, minecraft());
  EXPECT_EQ(profile->profile_dir, minecraft() / "poltaru-26.3");
}

TEST_F(LaunchCheckTest, ProfileRefusals) {
  struct Case {
    const char* name;
    std::function<void(const vesk::testing::InstalledMachine&, InstalledProfileSettings&)> change;
    std::string profile_error;
  };
  const std::string install_pack = "Install the POLTARU 26.3 mod pack in ~/.minecraft/poltaru-26.3.";
  const std::string run_once = "Run the POLTARU Fabric 26.3 profile once in Minecraft Launcher.";
  const std::vector<Case> cases = {
      {"world-map jar altered",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         t.tree.write(t.profile_rel() + "/mods/poltaru-world-map-0.1.5.jar", "another jar");
       },
       install_pack},
      {"world-map jar missing",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         fs::remove(t.minecraft() / "poltaru-26.3/mods/poltaru-world-map-0.1.5.jar");
       },
       install_pack},
      {"no profile folder",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         fs::remove_all(t.minecraft() / "poltaru-26.3");
       },
       install_pack},
      {"pin in upper case still matches",
       [](const vesk::testing::InstalledMachine&, InstalledProfileSettings& s) {
         s.world_map_jar_sha256 = install::testing::ascii_upper(s.world_map_jar_sha256);
       },
       ""},
      {"loader profile file missing",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         fs::remove(t.minecraft() / "versions/fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.json");
       },
       run_once},
      {"no launcher Java 25",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         fs::remove_all(t.minecraft() / "runtime");
       },
       run_once},
      {"launcher Java of another version",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         t.tree.write(t.runtime_home_rel() + "/release", "JAVA_VERSION=\"21.0.5\"\nOS_ARCH=\"x86_64\"\n");
       },
       run_once},
      {"no HOME",
       [](const vesk::testing::InstalledMachine&, InstalledProfileSettings& s) { s.env = vesk::testing::env_of({}); },
       "The home folder (HOME) is unavailable."},
      {"relative HOME",
       [](const vesk::testing::InstalledMachine&, InstalledProfileSettings& s) {
         s.env = vesk::testing::env_of({{"HOME", "user"}});
       },
       "Invalid home folder (HOME)."},
      {"launcher Java is a link",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         const auto exe = t.java_exe();
         fs::rename(exe, exe.parent_path() / "java-real");
         fs::create_symlink(exe.parent_path() / "java-real", exe);
       },
       run_once},
      {"profile folder is a link",
       [](const vesk::testing::InstalledMachine& t, InstalledProfileSettings&) {
         fs::rename(t.minecraft() / "poltaru-26.3", t.tree.root() / "moved");
         fs::create_directory_symlink(t.tree.root() / "moved", t.minecraft() / "poltaru-26.3");
       },
       "Symbolický odkaz v instalační cestě"},
  };
  for (const auto& c : cases) {
    const auto fresh = fresh_machine();
    auto s = fresh->settings();
    c.change(*fresh, s);
    const auto profile = find_installed_profile(s);
    const auto check = build_launch_check(fresh->root(), s);
    if (c.profile_error.empty()) {
      EXPECT_TRUE(profile) << c.name;
      EXPECT_TRUE(check) << c.name;
      continue;
    }
    ASSERT_FALSE(profile) << c.name;
    EXPECT_EQ(profile.error(), c.profile_error) << c.name;
    EXPECT_EQ(check, std::unexpected(std::string("Kontrola je zatím určena pro macOS ARM64"))) << c.name;
  }
}

TEST_F(LaunchCheckTest, PlanFailuresAreAnsweredUnchanged) {
  ASSERT_TRUE(write_settings_file(root(), Settings{8704}));
  EXPECT_EQ(run_launch_check(root(), settings()),
            std::unexpected(std::string("Pro první test nastav nejvýše 8192 MiB RAM")));

  ASSERT_TRUE(write_settings_file(root(), Settings{2048}));
  auto check = run_launch_check(root(), settings());
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(check->ram_mb, 2048u);

  fs::remove(minecraft() / "versions/26.3/26.3.jar");
  check = run_launch_check(root(), settings());
  ASSERT_FALSE(check);
  EXPECT_NE(check.error(), "Kontrola je zatím určena pro macOS ARM64");
}

TEST_F(LaunchCheckTest, JavaVanishedBetweenSearchAndPlan) {
  auto profile = find_installed_profile(settings());
  ASSERT_TRUE(profile) << profile.error();
  fs::remove_all(minecraft() / "runtime");
  EXPECT_EQ(plan_installed_profile(root(), std::move(*profile), settings()),
            std::unexpected(std::string("Minecraft Java 25 x64 was not found.")));
}

TEST_F(LaunchCheckTest, BusyFlagRefusesAndIsLeftAlone) {
  ASSERT_TRUE(routines::try_take_runtime_busy());
  EXPECT_EQ(run_launch_check(root(), settings()), std::unexpected(std::string("Instalace nebo kontrola již probíhá")));
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1) << "the holder's flag is not freed by the refused check";
  routines::release_runtime_busy();

  EXPECT_FALSE(run_launch_check(root(), InstalledProfileSettings{.env = vesk::testing::env_of({})}));
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0) << "freed after a failed check too";
}

TEST(TestProfileUnsupported, AlwaysRefuses) {
  EXPECT_EQ(test_profile_unsupported(), std::unexpected(std::string("Kontrola je zatím určena pro macOS ARM64")));
}

}  // namespace
}  // namespace vesk::runtime
