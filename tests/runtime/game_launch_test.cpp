#include "runtime/game_launch.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "platform/path_list.hpp"
#include "routines/error_text.hpp"
#include "runtime/embedded_classes.hpp"
#include "runtime/launch_plan_fixture.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::sample_credentials;
using vesk::testing::sample_launch_plan;
using vesk::testing::TempTree;

LaunchPlaceholders table_with(std::string player_name, std::string natives = "/n") {
  install::LaunchPlan plan = sample_launch_plan("/j/java", "/game");
  GameCredentials credentials = sample_credentials();
  credentials.name = std::move(player_name);
  return launch_placeholders(plan, credentials, natives, "/cp");
}

TEST(ExpandLaunchArgument, Table) {
  struct Case {
    const char* name;
    std::string template_text;
    std::string player_name;
    std::optional<std::string> expected;  // none: refused
  };
  const Case cases[] = {
      {"no placeholder", "--demo", "Steve", "--demo"},
      {"one", "--username=${auth_player_name}", "Steve", "--username=Steve"},
      {"every occurrence", "${user_type}/${user_type}", "Steve", "msa/msa"},
      {"version name", "${version_name}", "Steve", "fabric-loader-0.20.1-26.3"},
      {"launcher", "${launcher_name} ${launcher_version}", "Steve", "Wendrel Vesk 0.1.60"},
      {"unknown name", "${resolution_width}", "Steve", std::nullopt},
      {"unclosed", "x${auth_uuid", "Steve", std::nullopt},
      {"lone dollar and brace stay", "$HOME {x} $ {", "Steve", "$HOME {x} $ {"},
      {"value holding ${ where used", "${auth_player_name}", "a${b", std::nullopt},
      {"value holding ${ where unused", "--demo", "a${b", "--demo"},
      {"value naming a later placeholder", "${auth_player_name}", "${clientid}",
       "00000000-1111-2222-3333-444444444444"},
      {"value naming an earlier placeholder", "${auth_player_name}", "${natives_directory}", std::nullopt},
  };
  for (const Case& c : cases) {
    auto expanded = expand_launch_argument(c.template_text, table_with(c.player_name));
    if (c.expected) {
      ASSERT_TRUE(expanded.has_value()) << c.name;
      EXPECT_EQ(*expanded, *c.expected) << c.name;
    } else {
      ASSERT_FALSE(expanded.has_value()) << c.name;
      EXPECT_EQ(expanded.error(), unsupported_argument_text) << c.name;
    }
  }
}

TEST(ExpandLaunchArgument, VanillaVersionName) {
  install::LaunchPlan plan = sample_launch_plan("/j", "/g", false);
  EXPECT_EQ(launch_version_name(plan), "26.3");
  EXPECT_EQ(launch_placeholders(plan, sample_credentials(), "/n", "/cp").size(), 15u);
}

TEST(LogConfiguration, IsTheConsoleOnlyConfigurationOf247Bytes) {
  EXPECT_EQ(log4j_configuration.size(), 247u);
  EXPECT_EQ(log4j_configuration.back(), '>');
  EXPECT_NE(log4j_configuration.find("pattern=\"[%d{HH:mm:ss} %level] %msg%n%throwable\""), std::string_view::npos);
}

class PrepareGameLaunchTest : public ::testing::Test {
 protected:
  TempTree tree;
  std::filesystem::path root = tree.root() / "poltaru-runtime";
};

TEST_F(PrepareGameLaunchTest, LaysOutAFreshLogFolder) {
  install::LaunchPlan plan = sample_launch_plan("/j/bin/java", tree.root() / "game");
  auto launch = prepare_game_launch(root, plan, sample_credentials(), "play.example.net:25565");
  ASSERT_TRUE(launch.has_value()) << launch.error();
  const std::string folder = launch->log_folder.string();
  EXPECT_TRUE(std::regex_match(launch->log_folder.filename().string(),
                               std::regex("game-" + std::to_string(::getpid()) + "-[0-9]{19,}")))
      << folder;
  EXPECT_EQ(launch->log_folder.parent_path(), root / "logs");
  EXPECT_TRUE(std::filesystem::is_directory(launch->log_folder / "natives"));
  EXPECT_TRUE(std::filesystem::is_empty(launch->log_folder / "natives"));
  EXPECT_EQ(TempTree::read(launch->log_folder / "console-log4j.xml"), log4j_configuration);
  EXPECT_EQ(launch->log_file_path, launch->log_folder / "minecraft.log");
  EXPECT_EQ(std::filesystem::file_size(launch->log_file_path), 0u);
  const auto bootstrap = game_bootstrap_class_bytes();
  EXPECT_EQ(TempTree::read(launch->log_folder / "PoltaruGameBootstrap.class"),
            std::string(reinterpret_cast<const char*>(bootstrap.data()), bootstrap.size()));
  EXPECT_EQ(launch->java_exe, "/j/bin/java");
  EXPECT_EQ(launch->working_folder, (tree.root() / "game").string());

  const std::vector<std::string> jvm = {
      "-Xms256m",
      "-Xmx4096m",
      "-XX:ErrorFile=" + folder + "/jvm-error-%p.log",
      "-Dlog4j.configurationFile=" + folder + "/console-log4j.xml",
      "-Djava.library.path=" + folder + "/natives",
      "-Dminecraft.launcher.brand=Wendrel Vesk",
      "-Dminecraft.launcher.version=0.1.60",
      "-cp",
      folder + ":/libs/a.jar:/libs/b.jar",
      "PoltaruGameBootstrap",
  };
  EXPECT_EQ(launch->jvm_arguments, jvm);
  const std::vector<std::string> game = {
      "--username",
      "Steve_01",
      "--version",
      "fabric-loader-0.20.1-26.3",
      "--gameDir",
      (tree.root() / "game").string(),
      "--assetsDir",
      "/shared/assets",
      "--assetIndex",
      "29",
      "--uuid",
      "0123456789abcdef0123456789abcdef",
      "--accessToken",
      "tok.SECRET-token_0123456789",
      "--clientId",
      "00000000-1111-2222-3333-444444444444",
      "--xuid",
      "2535400000000000",
      "--userType",
      "msa",
      "--versionType",
      "release",
      "--quickPlayMultiplayer",
      "play.example.net:25565",
  };
  EXPECT_EQ(launch->game_arguments, game);
  for (const std::string& argument : launch->jvm_arguments)
    EXPECT_EQ(argument.find("SECRET"), std::string::npos) << "the token never goes on the command line";
}

TEST_F(PrepareGameLaunchTest, VanillaPlanGetsThePropertyBeforeTheBootstrapClass) {
  auto launch = prepare_game_launch(root, sample_launch_plan("/j", "/g", false), sample_credentials(), std::nullopt);
  ASSERT_TRUE(launch.has_value()) << launch.error();
  const auto& jvm = launch->jvm_arguments;
  ASSERT_GE(jvm.size(), 2u);
  EXPECT_EQ(jvm[jvm.size() - 2], "-Dwendrel.vanilla=true");
  EXPECT_EQ(jvm.back(), "PoltaruGameBootstrap");
  EXPECT_EQ(launch->game_arguments.back(), "release") << "no server address, no quick play";
}

TEST_F(PrepareGameLaunchTest, EveryStartGetsItsOwnFolder) {
  std::set<std::filesystem::path> folders;
  for (int i = 0; i < 3; ++i) {
    auto launch = prepare_game_launch(root, sample_launch_plan("/j", "/g"), sample_credentials(), std::nullopt);
    ASSERT_TRUE(launch.has_value()) << launch.error();
    folders.insert(launch->log_folder);
  }
  EXPECT_EQ(folders.size(), 3u);
}

TEST_F(PrepareGameLaunchTest, RefusalsTable) {
  const std::string bad = "\xff\xfe";
  struct Case {
    const char* name;
    std::function<void(install::LaunchPlan&, std::filesystem::path&)> change;
    std::string error;
  };
  const Case cases[] = {
      {"game folder not Unicode", [&](auto& plan, auto&) { plan.game_dir = "/games/" + bad; }, "Neplatná cesta hry"},
      {"runtime root not Unicode", [&](auto&, auto& r) { r = r / bad; }, "Neplatná cesta knihoven"},
      {"classpath not Unicode", [&](auto& plan, auto&) { plan.classpath = "/libs/" + bad + ".jar"; },
       "Neplatná classpath"},
      {"assets folder not Unicode", [&](auto& plan, auto&) { plan.assets_dir = "/assets/" + bad; },
       "Neplatná cesta zdrojů"},
      {"runtime root holding the separator", [&](auto&, auto& r) { r = r / "a:b"; },
       routines::join_paths_error_text(platform::PathListError{':'})},
      {"unknown JVM placeholder", [&](auto& plan, auto&) { plan.jvm_arguments.push_back("${unknown}"); },
       "Nepodporovaný spouštěcí argument"},
      {"unknown game placeholder", [&](auto& plan, auto&) { plan.game_arguments.push_back("${resolution_width}"); },
       "Nepodporovaný spouštěcí argument"},
      {"the access token in a JVM argument",
       [&](auto& plan, auto&) { plan.jvm_arguments.push_back("-Dtoken=${auth_access_token}"); },
       std::string(secret_jvm_argument_text)},
      {"the access token alone as a JVM argument",
       [&](auto& plan, auto&) { plan.jvm_arguments.push_back("${auth_access_token}"); },
       std::string(secret_jvm_argument_text)},
      {"the access token brought in through a value",
       [&](auto& plan, auto&) {
         plan.game_dir = "/games/${auth_access_token}";
         plan.jvm_arguments.push_back("-Ddir=${game_directory}");
       },
       "Nepodporovaný spouštěcí argument"},
  };
  for (const Case& c : cases) {
    install::LaunchPlan plan = sample_launch_plan("/j", "/g");
    std::filesystem::path case_root = root;
    c.change(plan, case_root);
    auto launch = prepare_game_launch(case_root, plan, sample_credentials(), std::nullopt);
    ASSERT_FALSE(launch.has_value()) << c.name;
    EXPECT_EQ(launch.error(), c.error) << c.name;
  }
}

TEST_F(PrepareGameLaunchTest, LinkInTheLogPathIsRefused) {
  std::filesystem::create_directories(root);
  std::filesystem::create_directories(tree.root() / "elsewhere");
  std::filesystem::create_directory_symlink(tree.root() / "elsewhere", root / "logs");
  auto launch = prepare_game_launch(root, sample_launch_plan("/j", "/g"), sample_credentials(), std::nullopt);
  ASSERT_FALSE(launch.has_value());
  EXPECT_EQ(launch.error(), "Symbolický odkaz v instalační cestě");
}

}  // namespace
}  // namespace vesk::runtime
