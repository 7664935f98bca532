// The two commands answered in place: the install progress copy and the pack version of a
// server instance, against temporary trees.
#include "runtime/inline_commands.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/pack_manifest.hpp"
#include "runtime/runtime_status.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;
using vesk::testing::TempTree;

install::ModEntry cdn_entry(const std::string& name) {
  return install::ModEntry{.filename = name,
                           .url = "https://cdn.modrinth.com/data/AbCd1234/versions/XyZ98765/" + name,
                           .sha512 = std::nullopt,
                           .sha256 = std::string(64, 'a'),
                           .size = 100};
}

std::string server_receipt(std::string version, std::size_t files) {
  install::ModManifest pack{.version = std::move(version),
                            .minecraft_version = "26.3",
                            .fabric_version = files == 0 ? "" : "0.20.1",
                            .test_only = false,
                            .files = {}};
  for (std::size_t i = 0; i < files; ++i) pack.files.push_back(cdn_entry("mod-" + std::to_string(i) + ".jar"));
  return install::write_mod_manifest(pack);
}

// "null", "<version>" or "error <text>", so each case compares one text.
std::string shown(const std::expected<std::optional<std::string>, std::string>& answer) {
  if (!answer) return "error " + answer.error();
  return answer->value_or("null");
}

TEST(SelectedVersion, SlugRules) {
  TempTree tree;
  struct Case {
    const char* name;
    std::string slug;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"one character", "a", false},
      {"two characters", "ab", true},
      {"63 characters", std::string(63, 'a'), true},
      {"64 characters", std::string(64, 'a'), false},
      {"leading dash", "-server", false},
      {"trailing dash", "server-", true},
      {"leading digit", "1server", true},
      {"upper case", "Server", false},
      {"underscore", "my_server", false},
      {"full stop", "my.server", false},
      {"slash", "my/server", false},
      {"non-ASCII", "s\xc3\xa9rver", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(selected_instance_version(tree.root(), c.slug)),
              c.valid ? "null" : "error Invalid server selection")
        << c.name;
  }
}

TEST(SelectedVersion, TheSlugIsCheckedBeforeTheRoot) {
  const std::expected<fs::path, std::string> unresolved = std::unexpected(std::string("unknown path"));
  EXPECT_EQ(shown(selected_instance_version(unresolved, "A")), "error Invalid server selection");
  EXPECT_EQ(shown(selected_instance_version(unresolved, "my-server")), "error unknown path");
}

TEST(SelectedVersion, ReceiptsOfTheInstance) {
  struct Case {
    const char* name;
    void (*make)(const TempTree& tree);
    const char* shown;
  };
  const Case cases[] = {
      {"no instance folder", [](const TempTree&) {}, "null"},
      {"receipt in game/mods",
       [](const TempTree& t) {
         t.write("instances/my-server/game/mods/.poltaru-receipt.json", server_receipt("s-7", 2));
       },
       "s-7"},
      {"older receipt beside the game folder",
       [](const TempTree& t) { t.write("instances/my-server/installed-client-pack.json", server_receipt("s-3", 0)); },
       "s-3"},
      {"the current receipt wins",
       [](const TempTree& t) {
         t.write("instances/my-server/game/mods/.poltaru-receipt.json", server_receipt("s-7", 0));
         t.write("instances/my-server/installed-client-pack.json", server_receipt("s-3", 0));
       },
       "s-7"},
      {"more files than a server pack may have",
       [](const TempTree& t) {
         t.write("instances/my-server/game/mods/.poltaru-receipt.json", server_receipt("s-9", 121));
       },
       "null"},
      {"malformed receipt",
       [](const TempTree& t) { t.write("instances/my-server/game/mods/.poltaru-receipt.json", "{\"version\":"); },
       "null"},
      {"another server's receipt",
       [](const TempTree& t) { t.write("instances/other/game/mods/.poltaru-receipt.json", server_receipt("o-1", 0)); },
       "null"},
  };
  for (const auto& c : cases) {
    TempTree tree;
    c.make(tree);
    EXPECT_EQ(shown(selected_instance_version(tree.root(), "my-server")), c.shown) << c.name;
  }
}

TEST(SelectedVersion, ALinkOnTheWayIsTheJoinError) {
  TempTree tree;
  tree.write("elsewhere/my-server/game/mods/.poltaru-receipt.json", server_receipt("s-7", 0));
  fs::create_symlink(tree.root() / "elsewhere", tree.root() / "instances");
  EXPECT_EQ(shown(selected_instance_version(tree.root(), "my-server")), "error Symbolický odkaz v instalační cestě");
}

TEST(InstallProgressRead, InitialCopyAndTheRecordShape) {
  const install::InstallProgressState fresh;
  const install::InstallProgress copy = read_install_progress(fresh);
  EXPECT_EQ(install_progress_record(copy).dump(),
            R"({"phase":"","current":0,"total":0,"downloadedBytes":0,"fileName":"","remainingBytes":null})");

  install::InstallProgressState busy;
  busy.set_phase("Minecraft · stahování", 40);
  busy.tick();
  busy.add_downloaded_bytes(5000);
  busy.set_file_name("bad\xff.jar");
  busy.set_remaining_bytes(12);
  EXPECT_EQ(install_progress_record(read_install_progress(busy)).dump(),
            R"({"phase":"Minecraft · stahování","current":1,"total":40,"downloadedBytes":5000,)"
            "\"fileName\":\"bad\xef\xbf\xbd.jar\",\"remainingBytes\":12}")
      << "an invalid file name is shown with a replacement character";
}

TEST(InstallProgressRead, APoisonedStateGivesTheFallbackAndStaysPoisoned) {
  install::InstallProgressState progress;
  progress.set_phase("Java", 3);
  progress.update([](install::InstallProgress&) { throw std::runtime_error("fault"); });
  EXPECT_EQ(install_progress_record(read_install_progress(progress)).dump(),
            R"({"phase":"Nedostupné","current":0,"total":0,"downloadedBytes":0,"fileName":"","remainingBytes":null})");
  EXPECT_TRUE(progress.poisoned());
}

TEST(InstallProgressRead, AfterTheTestInstaller) {
  install::InstallProgressState progress;
  progress.set_phase("Java", 3);
  progress.add_downloaded_bytes(99);
  (void)run_runtime_install("/unused", progress);
  EXPECT_EQ(install_progress_record(read_install_progress(progress)).dump(),
            R"({"phase":"Instalace přerušena","current":0,"total":0,"downloadedBytes":0,"fileName":"",)"
            R"("remainingBytes":null})");
}

}  // namespace
}  // namespace vesk::runtime
