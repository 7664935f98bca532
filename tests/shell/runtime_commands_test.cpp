// The runtime's commands as the page reaches them through the production dispatcher: argument
// decoding, the checks that come before any work, and the shape of the answers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/json_reader.hpp"
#include "recorded_call.hpp"
#include "shell/dispatcher.hpp"
#include "support/temp_tree.hpp"

namespace vesk::shell {
namespace {

using nlohmann::json;
using testing::AnswerLog;
using testing::make_call;

// Calls a command through the production dispatcher with the app data folder `app_data`
// and waits for its answer, summarised as "ok <json>" or "err <text>".
std::string call(const std::string& command, json arguments, const std::filesystem::path& app_data) {
  auto log = std::make_shared<AnswerLog>();
  auto invocation = make_call(command, std::move(arguments), log);
  invocation.app.app_data_dir = app_data;
  if (!dispatch_invoke(invocation)) return "not handled";
  if (!log->wait()) return "no answer";
  EXPECT_EQ(log->count(), 1u) << command;
  return log->summary();
}

json answer_json(const std::string& summary) {
  EXPECT_TRUE(summary.starts_with("ok ")) << summary;
  if (!summary.starts_with("ok ")) return json();
  auto value = vesk::json::read_json(summary.substr(3));
  EXPECT_TRUE(value) << summary;
  return value ? *value : json();
}

struct RejectCase {
  const char* name;
  const char* command;
  json arguments;
  std::string expected;
};

TEST(RuntimeCommands, ArgumentsAndChecksBeforeAnyWork) {
  vesk::testing::TempTree tree;
  const std::string ram_range = "err RAM: 1024\u201332768 MiB, po 512 MiB.";
  const std::vector<RejectCase> cases = {
      {"ram as a fraction", "runtime_save_ram", json{{"ramMb", 4096.5}},
       "err invalid args `ramMb` for command `runtime_save_ram`: invalid type: floating point `4096.5`, expected u32"},
      {"ram negative", "runtime_save_ram", json{{"ramMb", -512}},
       "err invalid args `ramMb` for command `runtime_save_ram`: invalid value: integer `-512`, expected u32"},
      {"ram as a string", "runtime_save_ram", json{{"ramMb", "4096"}},
       "err invalid args `ramMb` for command `runtime_save_ram`: invalid type: string \"4096\", expected u32"},
      {"ram missing", "runtime_save_ram", json::object(),
       "err invalid args `ramMb` for command `runtime_save_ram`: command runtime_save_ram missing required key ramMb"},
      {"ram 1000", "runtime_save_ram", json{{"ramMb", 1000}}, ram_range},
      {"ram 1023", "runtime_save_ram", json{{"ramMb", 1023}}, ram_range},
      {"ram 1025", "runtime_save_ram", json{{"ramMb", 1025}}, ram_range},
      {"ram 4000", "runtime_save_ram", json{{"ramMb", 4000}}, ram_range},
      {"ram 32769", "runtime_save_ram", json{{"ramMb", 32769}}, ram_range},
      {"ram 33280", "runtime_save_ram", json{{"ramMb", 33280}}, ram_range},
      {"play without session", "runtime_play", json::object(),
       "err invalid args `session` for command `runtime_play`: command runtime_play missing required key session"},
      {"play with a numeric slug", "runtime_play", json{{"session", "x"}, {"serverSlug", 7}},
       "err invalid args `serverSlug` for command `runtime_play`: invalid type: integer `7`, expected a string"},
      {"play with a string flag", "runtime_play", json{{"session", "x"}, {"managedCindral", "yes"}},
       "err invalid args `managedCindral` for command `runtime_play`: invalid type: string \"yes\", expected a "
       "boolean"},
      {"session start without fail", "runtime_session_start", json::object(),
       "err invalid args `fail` for command `runtime_session_start`: command runtime_session_start missing required "
       "key fail"},
      {"selected version without slug", "runtime_selected_version", json::object(),
       "err invalid args `slug` for command `runtime_selected_version`: command runtime_selected_version missing "
       "required key slug"},
      {"selected version of a bad slug", "runtime_selected_version", json{{"slug", "A-server"}},
       "err Invalid server selection"},
      {"selected version of a one-letter slug", "runtime_selected_version", json{{"slug", "a"}},
       "err Invalid server selection"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.command, c.arguments, tree.root()), c.expected) << c.name;
  }
  // None of them touched the folder.
  EXPECT_TRUE(std::filesystem::is_empty(tree.root()));
}

TEST(RuntimeCommands, StatusPrepareAndRamAnswerTheStatusRecord) {
  vesk::testing::TempTree tree;
  const auto root = tree.root() / "poltaru-runtime";

  auto status = answer_json(call("runtime_status", json::object(), tree.root()));
  EXPECT_EQ(status["root"], root.string());
  EXPECT_EQ(status["prepared"], false);
  EXPECT_EQ(status["ramMb"], 4096);
  EXPECT_TRUE(status["freeBytes"].is_number_unsigned());
  EXPECT_FALSE(std::filesystem::exists(root)) << "the status writes nothing";

  status = answer_json(call("runtime_prepare", json{{"app", "ignored"}}, tree.root()));
  EXPECT_EQ(status["prepared"], true);

  status = answer_json(call("runtime_save_ram", json{{"ramMb", 8704}}, tree.root()));
  EXPECT_EQ(status["ramMb"], 8704);
  EXPECT_EQ(vesk::testing::TempTree::read(root / "settings.json"), "{\n  \"ramMb\": 8704\n}");
}

TEST(RuntimeCommands, TheTestInstallerAlwaysRefusesAndFreesTheFlag) {
  vesk::testing::TempTree tree;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(call("runtime_install", json::object(), tree.root()), "err Testovací instalátor je určen pro macOS ARM64")
        << "round " << round;
  }
  auto progress = answer_json(call("runtime_install_progress", json::object(), tree.root()));
  EXPECT_EQ(progress.dump(), R"({"current":0,"downloadedBytes":0,"fileName":"","phase":"Instalace přerušena",)"
                             R"("remainingBytes":null,"total":0})");
}

TEST(RuntimeCommands, PlayTakesNullFlagsAsFalseAndANullSlugAsNone) {
  vesk::testing::TempTree tree;
  // No slug and no flag: the road this platform has no game for, answered without the network.
  const json arguments{{"session", std::string(64, 'a')},
                       {"installedProfile", nullptr},
                       {"managedCindral", nullptr},
                       {"serverSlug", nullptr}};
  EXPECT_EQ(call("runtime_play", arguments, tree.root()), "err Kontrola je zatím určena pro macOS ARM64");
  EXPECT_EQ(call("runtime_play", json{{"session", "x"}}, tree.root()), "err Kontrola je zatím určena pro macOS ARM64")
      << "and again at once: the flag and the lock file were given back";
}

TEST(RuntimeCommands, TheLaunchCheckAnswersThroughTheTable) {
  vesk::testing::TempTree tree;
  // This machine has no profile of the official launcher.
  EXPECT_EQ(call("runtime_launch_check", json::object(), tree.root()), "err Kontrola je zatím určena pro macOS ARM64");
}

TEST(RuntimeCommands, InPlaceAnswersAreImmediate) {
  vesk::testing::TempTree tree;
  auto log = std::make_shared<AnswerLog>();
  auto invocation = make_call("runtime_selected_version", json{{"slug", "my-server"}}, log);
  invocation.app.app_data_dir = tree.root();
  ASSERT_TRUE(dispatch_invoke(invocation));
  // Answered before dispatch_invoke returned: no instance yet, so null.
  ASSERT_EQ(log->count(), 1u);
  EXPECT_EQ(log->summary(), "ok null");

  EXPECT_TRUE(answer_json(call("runtime_session_status", json::object(), tree.root())).contains("revision"));
  // The stop reads nothing of its call, not even a byte payload.
  auto stop_log = std::make_shared<AnswerLog>();
  auto stop = make_call("runtime_session_stop", webshell::Bytes{1, 2, 3}, stop_log);
  ASSERT_TRUE(dispatch_invoke(stop));
  ASSERT_TRUE(stop_log->wait());
  EXPECT_TRUE(answer_json(stop_log->summary()).contains("phase"));
}

}  // namespace
}  // namespace vesk::shell
