#include "install/managed_profile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/digest.hpp"
#include "install/install_progress.hpp"
#include "install/mod_files.hpp"
#include "support/temp_tree.hpp"
#include "support/tls_test_transport.hpp"
#include "world_test.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using vesk::testing::TempTree;

// The mod CDN of these tests is "localhost" on the fixture world's loopback server.
constexpr std::string_view cdn_host = "localhost";

class ManagedProfileTest : public testing::WorldTest {
 protected:
  ManagedProfileTest() : WorldTest(testing::UniverseScale::without_assets()) {}

  void SetUp() override {
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    runtime_root_ = tree_.root() / "poltaru-runtime";
    fs::create_directories(runtime_root_);
    options_.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca());
    options_.sources = world().sources();
    options_.mods.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca(),
                                                                          mod_download_client_options());
    options_.mods.policy.mod_cdn_host = cdn_host;
  }

  // A production pack entry served by the world.
  ModEntry mod(const std::string& name, const std::string& bytes, bool served = true) {
    const auto path = "/data/AbCd1234/versions/XyZ98765/" + name;
    if (served) world().add_file(std::string(cdn_host), path, bytes);
    return ModEntry{.filename = name,
                    .url = "https://" + std::string(cdn_host) + path,
                    .sha512 = std::nullopt,
                    .sha256 = *digest_hex(DigestKind::sha256, bytes),
                    .size = bytes.size()};
  }

  static ModManifest cindral(std::string version, std::vector<ModEntry> files) {
    return ModManifest{.version = std::move(version),
                       .minecraft_version = "26.3",
                       .fabric_version = "0.20.1",
                       .test_only = false,
                       .files = std::move(files)};
  }

  fs::path runtime_root_;
  ManagedProfileOptions options_;
};

TEST_F(ManagedProfileTest, AFirstInstallationBuildsTheProfileAndMarksItReady) {
  EXPECT_FALSE(is_cindral_ready(runtime_root_));
  const auto pack = cindral("1.0.4", {mod("sodium.jar", "sodium bytes"), mod("lithium.jar", "lithium bytes")});
  const auto plan = install_managed_profile(runtime_root_, pack, 3072, options_);
  ASSERT_TRUE(plan) << plan.error();

  const auto game = runtime_root_ / "cindral/game";
  EXPECT_EQ(plan->game_dir, game);
  EXPECT_EQ(plan->ram_mb, 3072u);
  EXPECT_EQ(plan->minecraft_version, "26.3");
  EXPECT_EQ(plan->fabric_version, "0.20.1");
  EXPECT_EQ(TempTree::read(game / "mods/sodium.jar"), "sodium bytes");
  EXPECT_TRUE(fs::exists(game / "mods/.poltaru-receipt.json"));
  EXPECT_EQ(TempTree::read(runtime_root_ / "cindral/ready"), "1.0.4");
  EXPECT_TRUE(is_cindral_ready(runtime_root_));
  const auto progress = install_progress_state().snapshot();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->phase, "Cindral · verifying");
  EXPECT_EQ(progress->current, 1u);
  EXPECT_EQ(progress->total, 1u);
  EXPECT_GT(progress->downloaded_bytes, 0u);

  // A repeated installation of the intact profile downloads no mod again.
  std::size_t mod_requests = 0;
  world().set_observer([&mod_requests](const vesk::testing::ServerRequest& request) {
    mod_requests += request.path.starts_with("/data/") ? 1 : 0;
  });
  ASSERT_TRUE(install_managed_profile(runtime_root_, pack, 3072, options_));
  world().set_observer({});
  EXPECT_EQ(mod_requests, 0u);
}

TEST_F(ManagedProfileTest, AFailingStepNamesItselfAndLeavesTheEarlierMarker) {
  const auto first = cindral("1.0.4", {mod("sodium.jar", "sodium bytes")});
  ASSERT_TRUE(install_managed_profile(runtime_root_, first, 3072, options_));

  const auto missing = mod("iris.jar", "iris bytes", false);
  const auto failed = install_managed_profile(runtime_root_, cindral("1.0.5", {missing}), 3072, options_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Instalace modů · mod-downloads/" + *missing.sha256 +
                                "/iris.jar · HTTP status client error (404 Not Found) for url (" + missing.url + ")");
  EXPECT_EQ(TempTree::read(runtime_root_ / "cindral/ready"), "1.0.4");
  EXPECT_EQ(TempTree::read(runtime_root_ / "cindral/game/mods/sodium.jar"), "sodium bytes");

  auto broken_java = options_;
  broken_java.sources.java_index_segment = std::string(40, '0');
  const auto java = install_managed_profile(runtime_root_, first, 3072, broken_java);
  ASSERT_FALSE(java);
  EXPECT_TRUE(java.error().starts_with("Instalace Javy 25 · ")) << java.error();

  auto broken_game = options_;
  broken_game.sources.pins.version_document_sha1 = std::string(40, '0');
  broken_game.sources.pins.alternate_version_document_sha1 = std::string(40, '0');
  const auto game = install_managed_profile(runtime_root_, first, 3072, broken_game);
  ASSERT_FALSE(game);
  EXPECT_TRUE(game.error().starts_with("Instalace Minecraftu a Fabricu · ")) << game.error();
  EXPECT_TRUE(is_cindral_ready(runtime_root_));
}

TEST(CindralReady, OnlyAFileMarkerCounts) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& root);
    bool ready;
  };
  const Case cases[] = {
      {"no marker", [](const fs::path&) {}, false},
      {"marker file", [](const fs::path& r) { TempTree::write_at(r / "cindral/ready", "1.0.4"); }, true},
      {"empty marker file", [](const fs::path& r) { TempTree::write_at(r / "cindral/ready", ""); }, true},
      {"marker folder", [](const fs::path& r) { fs::create_directories(r / "cindral/ready"); }, false},
      {"link to a file",
       [](const fs::path& r) {
         TempTree::write_at(r / "elsewhere", "1.0.4");
         fs::create_directories(r / "cindral");
         fs::create_symlink(r / "elsewhere", r / "cindral/ready");
       },
       false},
  };
  for (const auto& c : cases) {
    TempTree tree;
    c.make(tree.root());
    EXPECT_EQ(is_cindral_ready(tree.root()), c.ready) << c.name;
  }
}

}  // namespace
}  // namespace vesk::install
