// Community server instances below the runtime root, installed from the installer's fixture
// world: the pack of the server in its own folder, Java and the game shared in "cindral".
#include "runtime/server_instance.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "install/mods_transaction.hpp"
#include "install/pack_fixture.hpp"
#include "install/world_test.hpp"
#include "support/temp_tree.hpp"
#include "support/tls_test_transport.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;
using vesk::testing::TempTree;

// The mod CDN of these tests is "localhost" on the fixture world's loopback server.
constexpr std::string_view cdn_host = "localhost";

class ServerInstanceTest : public install::testing::WorldTest {
 protected:
  ServerInstanceTest() : WorldTest(install::testing::UniverseScale::without_assets()) {}

  void SetUp() override {
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    root_ = tree_.root() / "poltaru-runtime";
    options_.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca());
    options_.sources = world().sources();
    options_.mods.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca(),
                                                                          install::mod_download_client_options());
    options_.mods.policy.mod_cdn_host = cdn_host;
    for (const auto& url : world().game_file_urls) game_files_.insert(url);
  }

  install::ModEntry mod(const std::string& name, const std::string& bytes) {
    const auto path = "/data/AbCd1234/versions/XyZ98765/" + name;
    world().add_file(std::string(cdn_host), path, bytes);
    return install::ModEntry{.filename = name,
                             .url = "https://" + std::string(cdn_host) + path,
                             .sha512 = std::nullopt,
                             .sha256 = *digest_hex(DigestKind::sha256, bytes),
                             .size = bytes.size()};
  }

  static ServerManifest manifest(std::string slug, std::string kind, std::vector<install::ModEntry> files) {
    const bool modded = kind == "modded";
    return ServerManifest{.slug = std::move(slug),
                          .host = "mc.wendrel.net",
                          .port = 25566,
                          .kind = std::move(kind),
                          .minecraft_version = "26.3",
                          .loader = modded ? std::optional<std::string>("fabric") : std::nullopt,
                          .loader_version = modded ? std::optional<std::string>("0.20.1") : std::nullopt,
                          .version = "server-7",
                          .files = std::move(files),
                          .expires_at = 0};
  }

  std::expected<ServerInstance, std::string> prepare(ServerManifest m) {
    return prepare_server_instance(root_, std::move(m), options_);
  }

  // Requests for files (Java, game, loader or mods) since the log was last cleared; metadata
  // documents do not count.
  std::vector<std::string> file_requests() const {
    std::vector<std::string> files;
    for (const auto& request : world_->server().log()) {
      const std::string host = request.host.substr(0, request.host.find(':'));
      const std::string url = "https://" + host + request.path;
      if (game_files_.contains(url) || request.path.starts_with("/v1/objects/") || request.path.starts_with("/data/"))
        files.push_back(url);
    }
    return files;
  }

  std::size_t requests_to(std::string_view host) { return world().server().log_for_host(host).size(); }

  fs::path root_;
  install::ManagedProfileOptions options_;
  std::set<std::string> game_files_;
};

TEST_F(ServerInstanceTest, AModdedServerGetsItsPackOnTheSharedFabricGame) {
  const auto prepared = prepare(manifest("wendrel-1", "modded", {mod("sodium.jar", "sodium bytes")}));
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_EQ(prepared->address, "mc.wendrel.net:25566");
  const install::LaunchPlan& plan = prepared->plan;
  EXPECT_EQ(plan.fabric_version, "0.20.1");
  EXPECT_EQ(plan.minecraft_version, "26.3");
  EXPECT_EQ(plan.ram_mb, 4096u);
  EXPECT_EQ(plan.game_dir, root_ / "instances/wendrel-1/game");
  EXPECT_EQ(plan.assets_dir, root_ / "cindral/game/assets");
  EXPECT_TRUE(plan.java_exe.string().starts_with((root_ / "cindral/java/").string())) << plan.java_exe;
  EXPECT_EQ(TempTree::read(root_ / "instances/wendrel-1/game/mods/sodium.jar"), "sodium bytes");
  EXPECT_TRUE(fs::exists(root_ / "instances/wendrel-1/game/mods/.poltaru-receipt.json"));
  EXPECT_TRUE(fs::is_directory(root_ / "cindral/mod-downloads")) << "the pack cache is the shared one";
  EXPECT_FALSE(fs::exists(root_ / "instances/wendrel-1/mod-downloads"));
  EXPECT_EQ(TempTree::read(root_ / "instances/wendrel-1/game/options.txt"), "onboardAccessibility:false\n");
  EXPECT_GT(requests_to(world().sources().fabric_meta_host), 0u);
  EXPECT_FALSE(fs::exists(root_ / "cindral/ready")) << "a server instance is not the managed profile";
}

TEST_F(ServerInstanceTest, AVanillaServerHasNoLoaderAndAnEmptyPack) {
  const auto prepared = prepare(manifest("plain-1", "vanilla", {}));
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_TRUE(prepared->plan.fabric_version.empty());
  EXPECT_EQ(prepared->plan.game_dir, root_ / "instances/plain-1/game");
  EXPECT_EQ(requests_to(world().sources().fabric_meta_host), 0u) << "Minecraft without Fabric";
  EXPECT_TRUE(fs::is_directory(root_ / "instances/plain-1/game/mods"));
  EXPECT_EQ(
      server_pack_of(manifest("plain-1", "vanilla", {})),
      (install::ModManifest{
          .version = "server-7", .minecraft_version = "26.3", .fabric_version = "", .test_only = false, .files = {}}));
}

TEST_F(ServerInstanceTest, RefusedAddressOrPackTouchesNothing) {
  struct Case {
    const char* name;
    ServerManifest manifest;
    std::string text;
  };
  auto no_dot = manifest("wendrel-1", "vanilla", {});
  no_dot.host = "localhost";
  auto port_zero = manifest("wendrel-1", "vanilla", {});
  port_zero.port = 0;
  std::vector<install::ModEntry> many;
  for (int i = 0; i < 121; ++i) {
    many.push_back(
        install::ModEntry{.filename = "m" + std::to_string(i) + ".jar",
                          .url = "https://localhost/data/AbCd1234/versions/XyZ98765/m" + std::to_string(i) + ".jar",
                          .sha512 = std::nullopt,
                          .sha256 = std::string(64, 'a'),
                          .size = 10});
  }
  const Case cases[] = {
      {"host without a dot", no_dot, "Invalid server address"},
      {"port 0", port_zero, "Invalid server address"},
      {"121 files", manifest("wendrel-1", "modded", many), "Unsupported Wendrel modpack"},
  };
  for (const auto& c : cases) {
    world().server().clear_log();
    const auto refused = prepare(c.manifest);
    EXPECT_EQ(refused ? std::string("prepared") : refused.error(), c.text) << c.name;
    EXPECT_FALSE(fs::exists(root_)) << c.name;
    EXPECT_EQ(world().server().request_count(), 0u) << c.name;
  }
}

TEST_F(ServerInstanceTest, TwoServersShareJavaTheGameAndThePackCache) {
  const auto files = std::vector<install::ModEntry>{mod("sodium.jar", "sodium bytes"), mod("iris.jar", "iris bytes")};
  const auto first = prepare(manifest("wendrel-1", "modded", files));
  ASSERT_TRUE(first) << first.error();
  world().server().clear_log();
  const auto second = prepare(manifest("wendrel-2", "modded", files));
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(file_requests(), std::vector<std::string>()) << "everything verified by the first is reused";
  EXPECT_EQ(second->plan.game_dir, root_ / "instances/wendrel-2/game");
  EXPECT_EQ(TempTree::read(root_ / "instances/wendrel-2/game/mods/iris.jar"), "iris bytes");
  EXPECT_EQ(TempTree::read(root_ / "instances/wendrel-1/game/mods/iris.jar"), "iris bytes");
  EXPECT_EQ(second->plan.java_exe, first->plan.java_exe) << "one Java home for both";
}

TEST_F(ServerInstanceTest, TheSameServerAgainFetchesNothingAndKeepsItsMods) {
  const auto m = manifest("wendrel-1", "modded", {mod("sodium.jar", "sodium bytes")});
  ASSERT_TRUE(prepare(m));
  const auto mods_before = install::testing::folder_snapshot(root_ / "instances/wendrel-1/game/mods");
  world().server().clear_log();
  const auto again = prepare(m);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(file_requests(), std::vector<std::string>());
  EXPECT_EQ(install::testing::folder_snapshot(root_ / "instances/wendrel-1/game/mods"), mods_before);
  EXPECT_EQ(again->address, "mc.wendrel.net:25566");
}

TEST_F(ServerInstanceTest, AnInstallationFailureIsTheCalleesTextAndKeepsTheFolders) {
  auto broken = options_;
  broken.sources.java_index_segment = std::string(40, '0');
  const auto failed = prepare_server_instance(root_, manifest("wendrel-1", "vanilla", {}), broken);
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.error().starts_with("Instalace Javy 25"))
      << "no prefix of the managed profile: " << failed.error();
  EXPECT_TRUE(fs::is_directory(root_ / "instances/wendrel-1/game"));
  EXPECT_TRUE(fs::is_directory(root_ / "cindral/game"));
}

}  // namespace
}  // namespace vesk::runtime
