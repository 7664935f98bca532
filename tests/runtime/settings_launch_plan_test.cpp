// The stored RAM setting as the launch plan sees it.
#include <gtest/gtest.h>

#include "install/launch_plan.hpp"
#include "runtime/settings.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::TempTree;

TEST(SettingsLaunchPlan, StoredValuesAboveTheLaunchLimitAreRefusedBeforeGameFiles) {
  struct Case {
    std::uint32_t stored;
    std::string error;
  };
  const Case cases[] = {
      {8704, "Pro první test nastav nejvýše 8192 MiB RAM"},
      {32768, "Pro první test nastav nejvýše 8192 MiB RAM"},
      // Within the limit the plan goes on to the (absent) game files.
      {8192, "Neověřená metadata Minecraftu. Vyžaduje se schválený instalační profil."},
  };
  for (const auto& c : cases) {
    TempTree tree;
    ASSERT_TRUE(write_settings_file(tree.root(), Settings{c.stored}));
    tree.write("java/bin/java", "#!/bin/sh\n");
    tree.write("java/release", "JAVA_VERSION=\"25.0.1\"\n");
    const auto plan = install::build_launch_plan(install::LaunchPlanRequest{
        .ram_mb = load_ram_setting(tree.root()),
        .game_dir = tree.root() / "game",
        .shared_dir = tree.root() / "game",
        .java_home = tree.root() / "java",
        .mode = install::LaunchMode::Fabric,
        .pins = install::default_install_sources().pins,
    });
    ASSERT_FALSE(plan) << c.stored;
    EXPECT_EQ(plan.error(), c.error) << c.stored;
  }
}

}  // namespace
}  // namespace vesk::runtime
