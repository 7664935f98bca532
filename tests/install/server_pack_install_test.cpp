// The mods transaction with the server pack rules, against files on the mod CDN (the
// fixture world's loopback TLS server plays it under the name "localhost").
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/digest.hpp"
#include "hex_text.hpp"
#include "install/mod_files.hpp"
#include "install/mods_transaction.hpp"
#include "pack_fixture.hpp"
#include "support/temp_tree.hpp"
#include "support/tls_test_transport.hpp"
#include "world_test.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using testing::folder_snapshot;

constexpr std::string_view cdn_host = "localhost";

class ServerPackInstallTest : public testing::WorldTest {
 protected:
  ServerPackInstallTest() : WorldTest(testing::UniverseScale::without_assets()) {}

  void SetUp() override {
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    instance_ = tree_.root() / "instance";
    profile_ = tree_.root() / "cindral";
    fs::create_directories(instance_ / "game");
    options_.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca(),
                                                                     mod_download_client_options());
    options_.policy.mod_cdn_host = cdn_host;
    options_.policy.blocked_sha256 = {};
  }

  // A server pack entry on the CDN; its digest is written in capitals, as a server may.
  ModEntry mod(const std::string& name, const std::string& bytes) {
    const auto path = "/data/AbCd1234/versions/XyZ98765/" + name;
    world().add_file(std::string(cdn_host), path, bytes);
    return ModEntry{.filename = name,
                    .url = "https://" + std::string(cdn_host) + path,
                    .sha512 = std::nullopt,
                    .sha256 = testing::ascii_upper(testing::sha256_hex(bytes)),
                    .size = bytes.size()};
  }

  static ModManifest server_pack(std::vector<ModEntry> files) {
    return ModManifest{.version = "server-7",
                       .minecraft_version = "26.3",
                       .fabric_version = "0.20.1",
                       .test_only = false,
                       .files = std::move(files)};
  }

  std::expected<void, std::string> install(const ModManifest& pack) {
    return install_managed_pack(instance_, pack, profile_, true, options_);
  }

  fs::path instance_;
  fs::path profile_;
  ModsTransactionOptions options_;
};

TEST_F(ServerPackInstallTest, FilesComeThroughTheSharedCacheOfTheManagedProfile) {
  const auto pack = server_pack({mod("sodium.jar", "sodium bytes")});
  ASSERT_TRUE(install(pack)) << install(pack).error();
  EXPECT_EQ(vesk::testing::TempTree::read(instance_ / "game/mods/sodium.jar"), "sodium bytes");
  EXPECT_TRUE(fs::exists(profile_ / ("mod-downloads/" + *pack.files[0].sha256 + "/sodium.jar")));
  EXPECT_FALSE(fs::exists(instance_ / "mod-downloads"));
  ASSERT_TRUE(install(pack)) << "the receipt passes the server rules, so the pack is up to date";
  EXPECT_FALSE(fs::exists(instance_ / "modpack-backups"));
}

TEST_F(ServerPackInstallTest, BlockedContentIsRefusedOnDiskWhenStagedAndWhenFoundInstalled) {
  const std::string bad = "blocked bytes";
  const auto pack = server_pack({mod("sodium.jar", "sodium bytes"), mod("bad.jar", bad)});
  const std::array<std::string, 1> blocked_text{testing::sha256_hex(bad)};
  const std::array<std::string_view, 1> blocked{blocked_text[0]};

  // Staged: the new folder never goes live.
  auto strict = options_;
  strict.policy.blocked_sha256 = blocked;
  const auto staged = install_managed_pack(instance_, pack, profile_, true, strict);
  ASSERT_FALSE(staged);
  EXPECT_EQ(staged.error(), "Blocked modpack content");
  EXPECT_FALSE(fs::exists(instance_ / "game/mods"));
  EXPECT_FALSE(fs::exists(instance_ / "game/.poltaru-modpack-transaction"));

  // Installed before the list knew it: the up-to-date instance is refused too.
  ASSERT_TRUE(install(pack));
  const auto before = folder_snapshot(instance_);
  const auto found = install_managed_pack(instance_, pack, profile_, true, strict);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error(), "Blocked modpack content");
  EXPECT_EQ(folder_snapshot(instance_), before);
}

TEST(ModFiles, NeitherCopyNorDownloadWritesOverAnExistingFileOrCopiesALink) {
  vesk::testing::TempTree tree;
  const auto source = vesk::testing::TempTree::write_at(tree.root() / "a.jar", "alpha");
  const auto taken = vesk::testing::TempTree::write_at(tree.root() / "b.jar", "beta");
  const auto copied = copy_mod_file(source, taken);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), "Uložení modu " + taken.string() + " · File exists (os error 17)");
  EXPECT_EQ(vesk::testing::TempTree::read(taken), "beta");

  const auto missing = copy_mod_file(tree.root() / "none.jar", tree.root() / "c.jar");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "Uložení modu " + (tree.root() / "c.jar").string() + " · No such file or directory (os error 2)");

  std::filesystem::create_symlink(source, tree.root() / "link.jar");
  const auto linked = copy_mod_file(tree.root() / "link.jar", tree.root() / "e.jar");
  ASSERT_FALSE(linked) << "a link is not followed";
  EXPECT_EQ(linked.error(),
            "Uložení modu " + (tree.root() / "e.jar").string() + " · Too many levels of symbolic links (os error 40)");

  ASSERT_TRUE(copy_mod_file(source, tree.root() / "d.jar"));
  EXPECT_EQ(vesk::testing::TempTree::read(tree.root() / "d.jar"), "alpha");

  testing::ArtifactServer server;
  ASSERT_TRUE(server.running());
  const auto entry = server.add("1.0.0", "b.jar", "other");
  auto client = routines::HttpClient::create(mod_download_client_options());
  ASSERT_TRUE(client);
  const auto downloaded = download_mod(*client, taken, entry, server.origin());
  ASSERT_FALSE(downloaded);
  EXPECT_EQ(downloaded.error(), "File exists (os error 17)");
  EXPECT_EQ(vesk::testing::TempTree::read(taken), "beta");
}

}  // namespace
}  // namespace vesk::install
