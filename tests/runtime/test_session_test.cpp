#include "runtime/test_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "platform/game_platform.hpp"
#include "platform/scripted_window_closer.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/child_helpers.hpp"
#include "runtime/embedded_classes.hpp"
#include "runtime/fake_env.hpp"
#include "runtime/session_commands.hpp"
#include "runtime/settings.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using namespace std::chrono_literals;
using vesk::testing::TempTree;
using vesk::testing::wait_until;

class TestSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(routines::runtime_busy_flag().load(), 0);
    TempTree::write_at(java_home / "release", "JAVA_VERSION=\"25.0.1\"\nOS_ARCH=\"amd64\"\n");
    std::filesystem::create_directories(tree.root() / "home");
  }
  void TearDown() override {
    (void)stop_game_session(*store);
    routines::release_runtime_busy();
  }

  // The Java executable of the Java home is a script running `command` with the JVM's arguments.
  void java_exe_runs(const std::string& command) {
    const auto exe = java_home / platform::game_platform().java_exe;
    TempTree::write_at(exe, "#!/bin/sh\nexec " + command + " \"$@\"\n");
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  }

  bool use_machine_java() {
    auto home = vesk::testing::machine_java_home(17);
    if (!home) home = vesk::testing::machine_java_home(25);
    if (!home) return false;
    java_exe_runs((*home / "bin/java").string());
    return true;
  }

  std::expected<GameSession, std::string> start(bool fail) { return runtime_session_start(root, fail, *store, env); }

  GameSession status() { return runtime_session_status(*store).value_or(GameSession{}); }

  SessionOptions options() {
    SessionOptions result;
    result.monitor_period = 20ms;
    result.window_closer = platform::ScriptedWindowCloser::answering(false);
    return result;
  }

  TempTree tree;
  std::filesystem::path root = tree.root() / "poltaru-runtime";
  std::filesystem::path java_home = tree.root() / "jhome";
  platform::EnvLookup env = vesk::testing::env_of(
      {{"JAVA_HOME", java_home.string()}, {"HOME", (tree.root() / "home").string()}});
  std::shared_ptr<GameSessionStore> store = GameSessionStore::make(options());
};

TEST_F(TestSessionTest, FailModeEndsFailedWithExitCode7) {
  if (!use_machine_java()) GTEST_SKIP() << "no Java on this machine";
  auto started = start(true);
  ASSERT_TRUE(started.has_value()) << started.error();
  EXPECT_EQ(started->phase, phase_running);
  EXPECT_FALSE(started->game);
  EXPECT_EQ(started->revision, 1u);
  EXPECT_EQ(started->ram_mb, 4096u);
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1);
  // The monitor ends it; no status call needed.
  ASSERT_TRUE(wait_until([&] { return store->lock()->record().state.phase != phase_running; }, 30s));
  const GameSession ended = status();
  EXPECT_EQ(ended.phase, phase_failed);
  EXPECT_EQ(ended.exit_code, 7);
  EXPECT_EQ(ended.revision, 2u);
  EXPECT_EQ(ended.output,
            "POLTARU JVM session test started (not Minecraft)\nHeartbeat 1\nHeartbeat 2\nHeartbeat 3\n"
            "Intentional test failure\n");
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
}

// The one slow test: the whole normal run of the embedded program, about 20 s.
TEST_F(TestSessionTest, NormalRunCompletesAfterTwentyHeartbeats) {
  if (!use_machine_java()) GTEST_SKIP() << "no Java on this machine";
  auto started = start(false);
  ASSERT_TRUE(started.has_value()) << started.error();
  ASSERT_TRUE(wait_until([&] { return store->lock()->record().state.phase != phase_running; }, 50s));
  const GameSession ended = status();
  EXPECT_EQ(ended.phase, phase_completed);
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_GE(ended.duration_ms, 20000u);
  std::string expected = "POLTARU JVM session test started (not Minecraft)\n";
  for (int i = 1; i <= 20; ++i) expected += "Heartbeat " + std::to_string(i) + "\n";
  expected += "POLTARU JVM session test completed\n";
  EXPECT_EQ(ended.output, expected);
}

TEST_F(TestSessionTest, StopKillsARunningJvm) {
  if (!use_machine_java()) GTEST_SKIP() << "no Java on this machine";
  auto started = start(false);
  ASSERT_TRUE(started.has_value()) << started.error();
  ASSERT_TRUE(wait_until([&] { return status().output.find("Heartbeat 1\n") != std::string::npos; }, 30s));
  auto stopped = stop_game_session(*store);
  ASSERT_TRUE(stopped.has_value()) << stopped.error();
  EXPECT_EQ(stopped->phase, phase_stopped);
  EXPECT_TRUE(stopped->output.starts_with("POLTARU JVM session test started (not Minecraft)\nHeartbeat 1\n"))
      << stopped->output;
  EXPECT_EQ(stopped->output.find("completed"), std::string::npos);
  EXPECT_FALSE(vesk::testing::process_alive(stopped->pid.value_or(0)));
}

TEST_F(TestSessionTest, RunningPastTheLimitEndsTimedOut) {
  SessionOptions limited = options();
  limited.test_time_limit = 300ms;
  store = GameSessionStore::make(std::move(limited));
  java_exe_runs("sleep 30;");
  auto started = start(false);
  ASSERT_TRUE(started.has_value()) << started.error();
  ASSERT_TRUE(wait_until([&] { return store->lock()->record().state.phase == phase_timed_out; }));
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
}

TEST_F(TestSessionTest, CommandLineFolderAndFiles) {
  java_exe_runs(VESK_FAKE_JAVA);
  ASSERT_TRUE(write_settings_file(root, Settings{8192}).has_value());
  auto started = start(true);
  ASSERT_TRUE(started.has_value()) << started.error();
  ASSERT_TRUE(started->log_path.has_value());
  const std::filesystem::path log(*started->log_path);
  const std::filesystem::path folder = log.parent_path();
  EXPECT_EQ(log.filename(), "session.log");
  EXPECT_EQ(folder.parent_path(), root / "logs");
  EXPECT_TRUE(
      std::regex_match(folder.filename().string(), std::regex("session-" + std::to_string(::getpid()) + "-[0-9]{19,}")))
      << folder;
  const auto bytes = session_probe_class_bytes();
  EXPECT_EQ(TempTree::read(folder / "PoltaruSessionProbe.class"),
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(folder / "fake-java-record.json"); }));
  const auto record = nlohmann::json::parse(TempTree::read(folder / "fake-java-record.json"));
  std::vector<std::string> argv = record["argv"];
  EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()),
            (std::vector<std::string>{"-Xms256m", "-Xmx8192m", "-cp", folder.string(), "PoltaruSessionProbe", "fail"}));
  EXPECT_EQ(record["cwd"], folder.string());
  EXPECT_EQ(record["stdin"], "") << "standard input is the null device";
  ASSERT_TRUE(wait_until([&] { return status().phase != phase_running; }));
  EXPECT_EQ(status().phase, phase_completed);
  EXPECT_EQ(status().ram_mb, 8192u);

  // A second start makes a new folder.
  auto again = start(false);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_NE(again->log_path, started->log_path);
  EXPECT_EQ(again->revision, 3u);
}

TEST_F(TestSessionTest, RefusalsGiveTheFlagBack) {
  java_exe_runs(VESK_FAKE_JAVA);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::expected<std::filesystem::path, std::string> root_result;
    std::string error;
  };
  const std::filesystem::path case_root = root;
  const Case cases[] = {
      {"RAM above the test range", [&] { ASSERT_TRUE(write_settings_file(case_root, Settings{8704}).has_value()); },
       case_root, "Neplatná uložená RAM"},
      {"no launcher Java",
       [&] {
         env = vesk::testing::env_of({{"HOME", (tree.root() / "home").string()}});
       },
       case_root, "Install the Minecraft Java runtime first."},
      {"no HOME",
       [&] {
         env = vesk::testing::env_of({{"JAVA_HOME", java_home.string()}});
       },
       case_root, "Install the Minecraft Java runtime first."},
      {"runtime root unavailable", [] {}, std::unexpected(std::string("unknown path")), "unknown path"},
      {"link in the logs path",
       [&] {
         std::filesystem::create_directories(tree.root() / "elsewhere");
         std::filesystem::create_directory_symlink(tree.root() / "elsewhere", case_root / "logs");
       },
       case_root, "Symbolický odkaz v instalační cestě"},
  };
  const platform::EnvLookup full_env = env;
  for (const Case& c : cases) {
    env = full_env;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    c.arrange();
    auto started = runtime_session_start(c.root_result, false, *store, env);
    ASSERT_FALSE(started.has_value()) << c.name;
    EXPECT_EQ(started.error(), c.error) << c.name;
    EXPECT_EQ(routines::runtime_busy_flag().load(), 0) << c.name;
    EXPECT_EQ(status().revision, 0u) << c.name;
  }
}

TEST_F(TestSessionTest, BusyOrRunningIsRefused) {
  java_exe_runs("sleep 30;");
  ASSERT_TRUE(routines::try_take_runtime_busy());
  auto busy = start(false);
  ASSERT_FALSE(busy.has_value());
  EXPECT_EQ(busy.error(), "Instalace, kontrola nebo relace již probíhá");
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1) << "the holder's flag is left alone";
  routines::release_runtime_busy();

  ASSERT_TRUE(start(false).has_value());
  auto second = start(false);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), "Testovací relace již běží");
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1) << "still the running session's";
  ASSERT_TRUE(stop_game_session(*store).has_value());

  // A running game blocks it the same way.
  ASSERT_TRUE(routines::try_take_runtime_busy());
  {
    auto session = store->lock();
    begin_game_session(*session, vesk::testing::shell_child("sleep 30"), tree.root() / "game.log", 4096, true);
  }
  auto during_game = start(false);
  ASSERT_FALSE(during_game.has_value());
  EXPECT_EQ(during_game.error(), "Testovací relace již běží");
  auto session = store->lock();
  finish_game_session(*session, phase_stopped, std::nullopt, std::nullopt);
}

}  // namespace
}  // namespace vesk::runtime
