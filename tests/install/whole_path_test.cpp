// Java, then Minecraft + Fabric, then the launch plan, against the generated world.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "fixture_universe.hpp"
#include "install/install_progress.hpp"
#include "install/java_runtime.hpp"
#include "install/launch_plan.hpp"
#include "install/minecraft_install.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

using testing::FixtureUniverse;
using vesk::testing::TempTree;

TEST(WholePath, InstallThenPlanThenRepeatWithoutGameRequests) {
  auto universe = FixtureUniverse::start();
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
  ASSERT_EQ(::stat((*home / "bin/java.exe").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IXUSR, 0u);
  EXPECT_EQ(TempTree::read(*home / "jre.bundle/Contents/Home/legal/java.base/LICENSE"), "licence text\n");
  EXPECT_FALSE(std::filesystem::is_symlink(*home / "jre.bundle/Contents/Home/legal/java.base/LICENSE"));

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
                                                        .pins = world.sources().pins});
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
  EXPECT_EQ(plan->java_exe, *home / "bin" / "java.exe");
  EXPECT_EQ(plan->game_dir, root);
  EXPECT_EQ(plan->asset_index, "30");
  EXPECT_EQ(plan->assets_dir, root / "assets");
  EXPECT_TRUE(plan->classpath.ends_with((root / "versions/26.3/26.3.jar").string()));
  EXPECT_TRUE(plan->classpath.starts_with((root / "libraries/org/ow2/asm/asm/9.9/asm-9.9.jar").string() + ":"));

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

}  // namespace
}  // namespace vesk::install
