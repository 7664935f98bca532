#include "install/mods_transaction.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "install/install_progress.hpp"
#include "pack_fixture.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using testing::ArtifactServer;
using testing::expected_mods;
using testing::folder_snapshot;
using testing::test_pack;

class ModsTransactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.running());
    root_ = tree_.root() / "pack";
    fs::create_directories(root_ / "game");
    options_.core_api_origin = server_.origin();
    old_pack_ = test_pack("1.0.0", {file("1.0.0", "a.jar", "alpha bytes"), file("1.0.0", "b.jar", "beta bytes")});
    new_pack_ = test_pack("1.0.1", {file("1.0.1", "b.jar", "beta bytes"), file("1.0.1", "c.jar", "gamma bytes")});
  }

  ModEntry file(std::string_view version, std::string_view name, const std::string& bytes) {
    bytes_[std::string(name)] = bytes;
    return server_.add(version, name, bytes);
  }

  std::expected<void, std::string> install(const ModManifest& manifest) {
    return install_managed_pack(root_, manifest, std::nullopt, false, options_);
  }

  fs::path mods() const { return root_ / "game/mods"; }
  fs::path transaction() const { return root_ / "game/.poltaru-modpack-transaction"; }
  fs::path backups() const { return root_ / "modpack-backups"; }

  std::vector<fs::path> backup_folders() const {
    std::vector<fs::path> folders;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(backups(), error)) folders.push_back(entry.path());
    return folders;
  }

  std::string cache_rel(const ModEntry& entry) const { return "mod-downloads/" + *entry.sha256 + "/" + entry.filename; }

  vesk::testing::TempTree tree_;
  ArtifactServer server_;
  fs::path root_;
  ModsTransactionOptions options_;
  std::map<std::string, std::string> bytes_;
  ModManifest old_pack_;
  ModManifest new_pack_;
};

TEST_F(ModsTransactionTest, FirstInstallCreatesTheModsFolderWithItsReceipt) {
  ASSERT_TRUE(install(old_pack_)) << install(old_pack_).error();
  EXPECT_EQ(folder_snapshot(mods()), expected_mods(old_pack_, bytes_));
  EXPECT_FALSE(fs::exists(transaction()));
  EXPECT_FALSE(fs::exists(backups()));
  const auto progress = install_progress_state().snapshot();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->phase, "Instalace dokončena");
  EXPECT_EQ(progress->current, 1u);
}

TEST_F(ModsTransactionTest, AnIntactPackWithItsReceiptIsLeftAsItIs) {
  ASSERT_TRUE(install(old_pack_));
  server_.server().clear_log();
  struct stat before {};
  ASSERT_EQ(::stat(mods().c_str(), &before), 0);

  ASSERT_TRUE(install(old_pack_));
  struct stat after {};
  ASSERT_EQ(::stat(mods().c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino) << "the folder was replaced";
  EXPECT_EQ(server_.server().request_count(), 0u);
  EXPECT_FALSE(fs::exists(backups()));
  const auto progress = install_progress_state().snapshot();
  ASSERT_TRUE(progress);
  EXPECT_EQ(progress->phase, "Ověření herního balíčku");
  EXPECT_EQ(progress->current, 1u);
  EXPECT_EQ(progress->total, 1u);
}

TEST_F(ModsTransactionTest, WithoutAReceiptThePackIsStagedAgainFromTheLiveCopies) {
  ASSERT_TRUE(install(old_pack_));
  fs::remove(mods() / ".poltaru-receipt.json");
  const auto before = folder_snapshot(mods());
  server_.server().clear_log();

  ASSERT_TRUE(install(old_pack_));
  EXPECT_EQ(folder_snapshot(mods()), expected_mods(old_pack_, bytes_));
  EXPECT_EQ(server_.server().request_count(), 0u) << "intact live copies are reused";
  const auto kept = backup_folders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(folder_snapshot(kept[0]), before);
  EXPECT_FALSE(fs::exists(transaction()));
}

TEST_F(ModsTransactionTest, AnUpdateSwapsInTheNewPackAndKeepsTheOldOne) {
  ASSERT_TRUE(install(old_pack_));
  const auto old_folder = folder_snapshot(mods());
  server_.server().clear_log();
  std::mutex mutex;  // the handler runs on a server thread
  std::optional<InstallProgress> during;
  server_.server().route(new_pack_.files[1].url, [&](const vesk::testing::ServerRequest&) {
    std::lock_guard lock(mutex);
    during = install_progress_state().snapshot();
    return vesk::testing::ServerResponse::text(200, "gamma bytes");
  });

  ASSERT_TRUE(install(new_pack_)) << install(new_pack_).error();
  std::lock_guard lock(mutex);
  ASSERT_TRUE(during);
  EXPECT_EQ(during->phase, "Aktualizace herního balíčku");
  EXPECT_EQ(during->total, 2u);
  EXPECT_EQ(during->current, 1u) << "b.jar was copied first";
  EXPECT_EQ(during->remaining_bytes, 11u) << "only c.jar is still to be fetched";
  EXPECT_EQ(folder_snapshot(mods()), expected_mods(new_pack_, bytes_)) << "a.jar is left out of the new folder";
  EXPECT_EQ(server_.requests_for(new_pack_.files[0].url), 0u) << "b.jar is copied from the live folder";
  EXPECT_EQ(server_.requests_for(new_pack_.files[1].url), 1u);
  const auto kept = backup_folders();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(folder_snapshot(kept[0]), old_folder);
  EXPECT_TRUE(kept[0].filename().string().starts_with(std::to_string(::getpid()) + "-"));
  EXPECT_TRUE(fs::exists(root_ / cache_rel(new_pack_.files[1]))) << "the download stays in the cache";
}

TEST_F(ModsTransactionTest, ForeignContentStopsTheInstallationAndChangesNothing) {
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& mods);
    const char* error;
  };
  const Case cases[] = {
      {"stray notes.txt", [](const fs::path& m) { vesk::testing::TempTree::write_at(m / "notes.txt", "hi"); },
       "Herní balíček obsahuje neočekávané soubory. Nic nebylo odstraněno."},
      {"stray folder", [](const fs::path& m) { fs::create_directories(m / "extra"); },
       "Herní balíček obsahuje neočekávané soubory. Nic nebylo odstraněno."},
      {"manifest name taken by a folder", [](const fs::path& m) { fs::create_directories(m / "c.jar"); },
       "Herní balíček obsahuje neočekávané soubory. Nic nebylo odstraněno."},
      {"manifest name taken by a link", [](const fs::path& m) { fs::create_symlink(m / "b.jar", m / "c.jar"); },
       "Herní balíček obsahuje neočekávané soubory. Nic nebylo odstraněno."},
      {"previous mod is a folder",
       [](const fs::path& m) {
         fs::remove(m / "a.jar");
         fs::create_directories(m / "a.jar");
       },
       "Dříve spravovaný mod není běžný soubor."},
      {"previous mod is a link",
       [](const fs::path& m) {
         fs::remove(m / "a.jar");
         fs::create_symlink(m / "b.jar", m / "a.jar");
       },
       "Dříve spravovaný mod není běžný soubor."},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "game");
    ASSERT_TRUE(install(old_pack_)) << c.name;
    c.spoil(mods());
    const auto before = folder_snapshot(root_);
    server_.server().clear_log();

    const auto result = install(new_pack_);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    EXPECT_EQ(folder_snapshot(root_), before) << c.name;
    EXPECT_EQ(server_.server().request_count(), 0u) << c.name;
  }
}

TEST_F(ModsTransactionTest, AFailedDownloadLeavesTheOldPackAndNoTemporaryFile) {
  struct Case {
    const char* name;
    vesk::testing::ServerResponse response;
    std::string error_tail;
  };
  const auto url = server_.origin() + new_pack_.files[1].url;
  const std::vector<Case> cases = {
      {"one byte more", vesk::testing::ServerResponse::text(200, "gamma bytes!"),
       "Nesouhlasí kontrolní součet nebo velikost modu"},
      {"one byte less", vesk::testing::ServerResponse::text(200, "gamma byte"),
       "Nesouhlasí kontrolní součet nebo velikost modu"},
      {"other bytes", vesk::testing::ServerResponse::text(200, "GAMMA BYTES"),
       "Nesouhlasí kontrolní součet nebo velikost modu"},
      {"redirect", vesk::testing::ServerResponse::redirect(302, url), "Stažení modu nebylo úspěšné"},
      {"not found", vesk::testing::ServerResponse::text(404, "no"),
       "HTTP status client error (404 Not Found) for url (" + url + ")"},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "game");
    ASSERT_TRUE(install(old_pack_)) << c.name;
    const auto before = folder_snapshot(mods());
    server_.server().route(new_pack_.files[1].url, [&c](const vesk::testing::ServerRequest&) { return c.response; });

    const auto result = install(new_pack_);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), cache_rel(new_pack_.files[1]) + " · " + c.error_tail) << c.name;
    EXPECT_EQ(folder_snapshot(mods()), before) << c.name;
    EXPECT_FALSE(fs::exists(transaction())) << c.name;
    EXPECT_FALSE(fs::exists(backups())) << c.name;
    const auto cache_folder = (root_ / cache_rel(new_pack_.files[1])).parent_path();
    EXPECT_TRUE(folder_snapshot(cache_folder).empty()) << c.name;
  }
}

TEST_F(ModsTransactionTest, TheCacheIsUsedBeforeTheNetworkAndALeftoverTemporaryFileIsRemoved) {
  ASSERT_TRUE(install(old_pack_));
  const auto& gamma = new_pack_.files[1];
  const auto cached = root_ / cache_rel(gamma);
  const auto leftover = cached.parent_path() / (".c.jar-" + std::to_string(::getpid()) + ".tmp");
  vesk::testing::TempTree::write_at(cached, "gamma bytes");
  server_.server().clear_log();
  ASSERT_TRUE(install(new_pack_));
  EXPECT_EQ(server_.server().request_count(), 0u) << "an intact cached copy is trusted";

  // A corrupt cached copy is fetched again; a temporary file of this process goes first.
  ASSERT_TRUE(install(old_pack_));
  vesk::testing::TempTree::write_at(cached, "gamma bytez");
  vesk::testing::TempTree::write_at(leftover, "half a download");
  ASSERT_TRUE(install(new_pack_));
  EXPECT_EQ(server_.requests_for(gamma.url), 1u);
  EXPECT_EQ(vesk::testing::TempTree::read(cached), "gamma bytes");
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(folder_snapshot(mods()), expected_mods(new_pack_, bytes_));
}

TEST_F(ModsTransactionTest, AGivenCacheRootHoldsTheDownloads) {
  const auto cache_root = tree_.root() / "shared";
  ASSERT_TRUE(install_managed_pack(root_, old_pack_, cache_root, false, options_));
  EXPECT_TRUE(fs::exists(cache_root / cache_rel(old_pack_.files[0])));
  EXPECT_FALSE(fs::exists(root_ / "mod-downloads"));
}

TEST_F(ModsTransactionTest, AVanillaServerPackWithoutFilesHoldsOnlyItsReceipt) {
  const ModManifest vanilla{
      .version = "7", .minecraft_version = "26.3", .fabric_version = "", .test_only = false, .files = {}};
  ASSERT_TRUE(install_managed_pack(root_, vanilla, std::nullopt, true, options_));
  EXPECT_EQ(folder_snapshot(mods()),
            (std::map<std::string, std::string>{{".poltaru-receipt.json", write_mod_manifest(vanilla)}}));
  ASSERT_TRUE(install_managed_pack(root_, vanilla, std::nullopt, true, options_));
  EXPECT_FALSE(fs::exists(backups())) << "the second run finds it up to date";
  EXPECT_EQ(install_progress_state().snapshot()->phase, "Ověření herního balíčku");
}

TEST_F(ModsTransactionTest, FinishSettlesEachStateOfAnInterruptedSwap) {
  struct Case {
    const char* name;
    std::vector<std::string> before;  // folders / files ("x/") made below game/
    std::map<std::string, std::string> mods_after;
    bool backup_expected;
  };
  const std::map<std::string, std::string> old_mods{{"old.jar", "old"}};
  const std::map<std::string, std::string> new_mods{{"new.jar", "new"}};
  const std::vector<Case> cases = {
      {"idle", {"mods/old.jar"}, old_mods, false},
      {"staging, partial", {"mods/old.jar", ".poltaru-modpack-transaction/ready/new.jar"}, old_mods, false},
      {"staging, first install swapped", {"mods/new.jar", ".poltaru-modpack-transaction/"}, new_mods, false},
      {"swapping",
       {".poltaru-modpack-transaction/previous/old.jar", ".poltaru-modpack-transaction/ready/new.jar"},
       old_mods,
       false},
      {"swapped", {"mods/new.jar", ".poltaru-modpack-transaction/previous/old.jar"}, new_mods, true},
  };
  for (const auto& c : cases) {
    fs::remove_all(root_);
    for (const auto& rel : c.before) {
      const auto path = root_ / "game" / rel;
      if (rel.ends_with("/")) {
        fs::create_directories(path);
      } else {
        vesk::testing::TempTree::write_at(path, path.stem().string());
      }
    }
    const auto result = finish_mods_transaction(root_, [] { return std::expected<std::uint64_t, std::string>(42); });
    ASSERT_TRUE(result) << c.name << ": " << result.error();
    EXPECT_EQ(folder_snapshot(mods()), c.mods_after) << c.name;
    EXPECT_FALSE(fs::exists(transaction())) << c.name;
    if (c.backup_expected) {
      EXPECT_EQ(folder_snapshot(backups() / (std::to_string(::getpid()) + "-42")), old_mods) << c.name;
    } else {
      EXPECT_FALSE(fs::exists(backups())) << c.name;
    }
  }
}

TEST_F(ModsTransactionTest, AFailingSettlementKeepsTheTransactionForTheNextRun) {
  vesk::testing::TempTree::write_at(root_ / "game/mods/new.jar", "new");
  vesk::testing::TempTree::write_at(root_ / "game/.poltaru-modpack-transaction/previous/old.jar", "old");
  const auto result = finish_mods_transaction(
      root_, [] { return std::expected<std::uint64_t, std::string>(std::unexpected("clock")); });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "clock");
  EXPECT_TRUE(fs::exists(transaction() / "previous/old.jar"));
  ASSERT_TRUE(finish_mods_transaction(root_));
  EXPECT_FALSE(fs::exists(transaction()));
}

}  // namespace
}  // namespace vesk::install
