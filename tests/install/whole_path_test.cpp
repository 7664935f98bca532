// Java, then Minecraft + Fabric, then the launch plan, against the generated world: once as
// this Linux build installs it, once with the Windows record.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "fixture_universe.hpp"
#include "install/install_progress.hpp"
#include "install/java_runtime.hpp"
#include "install/launch_plan.hpp"
#include "install/minecraft_install.hpp"
#include "platform/path_list.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

using testing::FixtureUniverse;
using vesk::testing::TempTree;

class WholePath : public ::testing::TestWithParam<const platform::GamePlatform*> {};

TEST_P(WholePath, InstallThenPlanThenRepeatWithoutGameRequests) {
  const platform::GamePlatform& host = *GetParam();
  auto universe = FixtureUniverse::start({}, host);
  ASSERT_TRUE(universe) << universe.error();
  auto& world = **universe;
  TempTree tree;
  const auto root = tree.root() / "cindral";
  std::filesystem::create_directories(root);

  // Phases as the requests see them, in arrival order, without repeats.
  std::mutex mutex;
  std::vector<std::string> phases;
  world.set_observer([&](const vesk::testing::ServerRequest&) {
    const auto snapshot = install_progress_state().snapshot();
    std::lock_guard lock(mutex);
    if (snapshot && (phases.empty() || phases.back() != snapshot->phase)) {
      phases.push_back(snapshot->phase);
    }
  });

  reset_downloaded_bytes();
  set_install_phase("before", 0);
  const auto home = install_java_runtime(world.client(), root, world.sources());
  ASSERT_TRUE(home) << home.error();
  EXPECT_EQ(*home, root / "java" / world.java_manifest_sha1);
  struct stat info {};
  ASSERT_EQ(::stat((*home / host.java_exe).c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  EXPECT_EQ(TempTree::read(*home / host.java_licence_folder / "java.base/LICENSE"), "licence text\n");
  EXPECT_FALSE(std::filesystem::is_symlink(*home / host.java_licence_folder / "java.base/LICENSE"));

  const auto installed = install_minecraft_fabric(world.client(), root, true, world.sources());
  ASSERT_TRUE(installed) << installed.error();
  const auto progress = *install_progress_state().snapshot();
  EXPECT_EQ(progress.phase, "Minecraft · assets");
  EXPECT_EQ(progress.total, world.unique_assets);
  EXPECT_EQ(progress.current, world.unique_assets);
  EXPECT_EQ(progress.remaining_bytes, 0u);
  EXPECT_GT(progress.downloaded_bytes, 0u);
  {
    std::lock_guard lock(mutex);
    const std::vector<std::string> expected = {"before", "Java 25", "Minecraft & Fabric",
                                               "Minecraft & Fabric · libraries", "Minecraft · assets"};
    EXPECT_EQ(phases, expected);
  }
  EXPECT_EQ(tree.count_with_prefix(tree.root(), ".poltaru-"), 0u);

  const auto plan = build_launch_plan(LaunchPlanRequest{.ram_mb = 4096,
                                                        .game_dir = root,
                                                        .shared_dir = root,
                                                        .java_home = *home,
                                                        .mode = LaunchMode::Fabric,
                                                        .pins = world.sources().pins,
                                                        .game_platform = host});
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->minecraft_version, "26.3");
  EXPECT_EQ(plan->fabric_version, "0.20.1");
  EXPECT_EQ(plan->main_class, "net.fabricmc.loader.impl.launch.knot.KnotClient");
  EXPECT_EQ(plan->ram_mb, 4096u);
  EXPECT_EQ(plan->java_version, "25.0.1");
  EXPECT_EQ(plan->classpath_entries, world.classpath_entries);
  EXPECT_EQ(plan->native_jars, 1u);
  EXPECT_EQ(plan->checked_assets, world.asset_names);
  EXPECT_EQ(plan->jvm_argument_count, world.jvm_arguments);
  EXPECT_EQ(plan->game_argument_count, world.game_arguments);
  EXPECT_TRUE(plan->authentication_required);
  EXPECT_EQ(plan->java_exe, *home / host.java_exe);
  EXPECT_EQ(plan->game_dir, root);
  EXPECT_EQ(plan->asset_index, "30");
  EXPECT_EQ(plan->assets_dir, root / "assets");
  // The classpath: loader libraries, this system's publisher libraries in document order, the
  // client jar last.
  const auto lib = [&](const std::string& rel) { return (root / "libraries" / rel).string(); };
  std::vector<std::string> expected_classpath = {
      lib("org/ow2/asm/asm/9.9/asm-9.9.jar"),
      lib("net/fabricmc/intermediary/26.3/intermediary-26.3.jar"),
      lib("net/fabricmc/fabric-loader/0.20.1/fabric-loader-0.20.1.jar"),
      lib("com/mojang/plain/1.0/plain-1.0.jar"),
  };
  if (host.rules_os_name == "windows") {
    expected_classpath.insert(
        expected_classpath.end(),
        {lib("com/mojang/winonly/1.0/winonly-1.0.jar"), lib("com/mojang/arch/1.0/arch-1.0.jar"),
         lib("com/mojang/winten/1.0/winten-1.0.jar"), lib("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar")});
  } else {
    expected_classpath.insert(
        expected_classpath.end(),
        {lib("com/mojang/linuxonly/1.0/linuxonly-1.0.jar"), lib("com/mojang/notwin/1.0/notwin-1.0.jar"),
         lib("com/mojang/arch/1.0/arch-1.0.jar"), lib("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar")});
  }
  expected_classpath.push_back((root / "versions/26.3/26.3.jar").string());
  EXPECT_EQ(plan->classpath, *platform::join_path_list(host.path_list, expected_classpath));
  const std::vector<std::string> own_jvm = host.rules_os_name == "windows"
                                               ? std::vector<std::string>{"-XX:HeapDumpPath=x", "-Dos.name=W"}
                                               : std::vector<std::string>{"-Dos.name=L"};
  std::vector<std::string> expected_jvm = own_jvm;
  expected_jvm.insert(expected_jvm.end(), {"-Djava.library.path=${natives_directory}", "-cp", "${classpath}",
                                           "-DFabricMcEmu= net.minecraft.client.main.Main "});
  EXPECT_EQ(plan->jvm_arguments, expected_jvm);

  // Everything in place: only the runtime index is asked for again.
  world.set_observer({});
  world.server().clear_log();
  ASSERT_TRUE(install_java_runtime(world.client(), root, world.sources()));
  ASSERT_TRUE(install_minecraft_fabric(world.client(), root, true, world.sources()));
  const auto log = world.server().log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].path, world.java_index_path);
  EXPECT_EQ(log[0].host, "piston-meta.mojang.com");
}

INSTANTIATE_TEST_SUITE_P(GamePlatforms, WholePath,
                         ::testing::Values(&platform::linux_game_platform(), &platform::windows_game_platform()),
                         [](const auto& param_info) { return std::string(param_info.param->rules_os_name); });

}  // namespace
}  // namespace vesk::install
