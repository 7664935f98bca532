#include "runtime/game_session.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/scripted_window_closer.hpp"
#include "routines/runtime_busy.hpp"
#include "routines/runtime_lock.hpp"
#include "runtime/child_helpers.hpp"
#include "runtime/session_commands.hpp"
#include "runtime/session_monitor.hpp"
#include "support/failure_text.hpp"
#include "support/proc_file.hpp"
#include "support/temp_tree.hpp"

using vesk::testing::failure_text;

namespace vesk::runtime {
namespace {

using namespace std::chrono_literals;
using vesk::testing::shell_child;
using vesk::testing::TempTree;
using vesk::testing::wait_until;

SessionOptions quick_options(std::function<bool(std::uint32_t)> close_action = [](std::uint32_t) { return false; }) {
  SessionOptions options;
  options.close_wait = 400ms;
  options.close_poll = 20ms;
  options.test_time_limit = 60s;
  options.monitor_period = 20ms;
  options.window_closer = std::make_shared<platform::ScriptedWindowCloser>(std::move(close_action));
  return options;
}

class GameSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(routines::runtime_busy_flag().load(), 0) << "busy flag left set by another test"; }
  void TearDown() override {
    // Let go of any child still held (killing it) and give the flag back.
    if (auto session = store->lock(); session && session->record().child)
      finish_game_session(*session, phase_stopped, std::nullopt, std::nullopt);
    routines::release_runtime_busy();
  }

  void begin(const std::string& script, bool game, std::uint32_t ram_mb = 2048) {
    ASSERT_TRUE(routines::try_take_runtime_busy());
    auto session = store->lock();
    ASSERT_TRUE(session.has_value());
    begin_game_session(*session, shell_child(script), tree.root() / "session.log", ram_mb, game);
  }

  GameSession status() {
    auto snapshot = runtime_session_status(*store);
    EXPECT_TRUE(snapshot.has_value()) << (snapshot ? "" : snapshot.error());
    return snapshot.value_or(GameSession{});
  }

  // The record as it is, without a refresh.
  GameSession peek() {
    auto session = store->lock();
    return session ? session->record().state : GameSession{};
  }

  bool wait_for_end() {
    return wait_until([&] { return status().phase != phase_running; });
  }

  TempTree tree;
  std::shared_ptr<GameSessionStore> store = GameSessionStore::make(quick_options());
};

TEST_F(GameSessionTest, IdleSessionAnswersTheInitialRecord) {
  auto snapshot = runtime_session_status(*store);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(game_session_json(*snapshot).dump(),
            R"({"revision":0,"phase":"idle","pid":null,"startedAtMs":null,"endedAtMs":null,"durationMs":0,)"
            R"("exitCode":null,"ramMb":null,"logPath":null,"output":"","error":null,"game":false})");
  auto stopped = stop_game_session(*store);
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(*stopped, *snapshot);
}

TEST_F(GameSessionTest, ExitStatusDecidesThePhase) {
  struct Case {
    const char* name;
    const char* script;
    std::string_view phase;
    std::int32_t exit_code;
  };
  const Case cases[] = {
      {"exit 0", "exit 0", phase_completed, 0},
      {"exit 7", "exit 7", phase_failed, 7},
      {"ended by SIGTERM", "kill -TERM $$", phase_failed, 128 + SIGTERM},
  };
  std::uint64_t revision = 0;
  for (const Case& c : cases) {
    const std::uint64_t before_ms = wall_clock_ms();
    begin(c.script, false);
    EXPECT_EQ(peek().revision, revision + 1) << c.name;
    ASSERT_TRUE(wait_for_end()) << c.name;
    const GameSession ended = status();
    EXPECT_EQ(ended.phase, c.phase) << c.name;
    EXPECT_EQ(ended.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(ended.revision, revision + 2) << c.name;
    EXPECT_FALSE(ended.error.has_value()) << c.name;
    ASSERT_TRUE(ended.started_at_ms && ended.ended_at_ms) << c.name;
    EXPECT_GE(*ended.started_at_ms, before_ms) << c.name;
    EXPECT_GE(*ended.ended_at_ms, *ended.started_at_ms) << c.name;
    EXPECT_EQ(ended.ram_mb, 2048u) << c.name;
    EXPECT_EQ(ended.log_path, (tree.root() / "session.log").string()) << c.name;
    EXPECT_EQ(routines::runtime_busy_flag().load(), 0) << c.name << ": the end gives the busy flag back";
    revision = ended.revision;
  }
}

TEST_F(GameSessionTest, StopFindsAnExitedChildAndKeepsItsOwnPhase) {
  begin("exit 3", false);
  const std::uint32_t pid = peek().pid.value_or(0);
  ASSERT_TRUE(wait_until([&] { return vesk::testing::process_ended_unreaped(pid); }));
  auto stopped = stop_game_session(*store);
  ASSERT_TRUE(stopped.has_value()) << stopped.error();
  EXPECT_EQ(stopped->phase, phase_failed);
  EXPECT_EQ(stopped->exit_code, 3);
  // With no child any more, a second stop changes nothing.
  auto again = stop_game_session(*store);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->revision, stopped->revision);
  EXPECT_EQ(again->phase, phase_failed);
}

TEST_F(GameSessionTest, StoppingATestSessionKillsIt) {
  begin("sleep 30", false);
  const std::uint32_t pid = peek().pid.value_or(0);
  auto stopped = stop_game_session(*store);
  ASSERT_TRUE(stopped.has_value()) << stopped.error();
  EXPECT_EQ(stopped->phase, phase_stopped);
  EXPECT_EQ(stopped->exit_code, 128 + SIGKILL);
  EXPECT_EQ(stopped->revision, 2u);
  EXPECT_FALSE(vesk::testing::process_alive(pid));
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
}

TEST_F(GameSessionTest, TestSessionPastItsLimitEndsTimedOut) {
  SessionOptions options = quick_options();
  options.test_time_limit = 300ms;
  store = GameSessionStore::make(std::move(options));
  for (const bool through_monitor : {false, true}) {
    begin("sleep 30", false);
    if (through_monitor) {
      auto session = store->lock();
      ASSERT_TRUE(session.has_value());
      ASSERT_TRUE(spawn_session_monitor(*session).has_value());
    }
    EXPECT_EQ(status().phase, phase_running);
    if (through_monitor) {
      EXPECT_TRUE(wait_until([&] { return peek().phase == phase_timed_out; })) << "monitor";
    } else {
      EXPECT_TRUE(wait_for_end()) << "status";
    }
    const GameSession ended = status();
    EXPECT_EQ(ended.phase, phase_timed_out) << through_monitor;
    EXPECT_EQ(ended.exit_code, 128 + SIGKILL) << through_monitor;
    EXPECT_GE(ended.duration_ms, 300u) << through_monitor;
  }
}

TEST_F(GameSessionTest, GameHasNoTimeLimit) {
  SessionOptions options = quick_options();
  options.test_time_limit = 50ms;
  store = GameSessionStore::make(std::move(options));
  begin("sleep 30", true);
  std::this_thread::sleep_for(200ms);
  const GameSession running = status();
  EXPECT_EQ(running.phase, phase_running);
  EXPECT_TRUE(running.game);
  EXPECT_EQ(running.revision, 1u);
}

TEST_F(GameSessionTest, GameWithoutWindowIsNotClosed) {
  begin("sleep 30", true);
  TempTree root;
  auto lock = routines::acquire_runtime_lock(root.root());
  ASSERT_TRUE(lock.has_value());
  {
    auto session = store->lock();
    store_session_lock(*session, std::move(*lock));
  }
  const auto started = std::chrono::steady_clock::now();
  auto stopped = stop_game_session(*store);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), game_still_running_text);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 300ms) << "no window: no waiting";
  const GameSession after = status();
  EXPECT_EQ(after.phase, phase_running);
  EXPECT_EQ(after.revision, 1u);
  EXPECT_TRUE(vesk::testing::process_alive(after.pid.value_or(0)));
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1) << "the running game keeps the busy flag";
  EXPECT_FALSE(routines::acquire_runtime_lock(root.root()).has_value()) << "and the lock file";
  // Once it ends by itself, both are given back.
  ::kill(static_cast<pid_t>(after.pid.value_or(0)), SIGTERM);
  ASSERT_TRUE(wait_for_end());
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
  EXPECT_TRUE(routines::acquire_runtime_lock(root.root()).has_value());
}

TEST_F(GameSessionTest, GameThatClosesEndsStopped) {
  // The "window" answers by ending the process, as a game does after its close request.
  store = GameSessionStore::make(quick_options([](std::uint32_t pid) {
    std::thread([pid] {
      std::this_thread::sleep_for(60ms);
      ::kill(static_cast<pid_t>(pid), SIGTERM);
    }).detach();
    return true;
  }));
  begin("sleep 30", true);
  auto stopped = stop_game_session(*store);
  ASSERT_TRUE(stopped.has_value()) << stopped.error();
  EXPECT_EQ(stopped->phase, phase_stopped);
  EXPECT_EQ(stopped->exit_code, 128 + SIGTERM);
  EXPECT_EQ(stopped->revision, 2u);
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
}

TEST_F(GameSessionTest, GameThatIgnoresTheRequestKeepsRunning) {
  auto closer = platform::ScriptedWindowCloser::answering(true);
  SessionOptions options = quick_options();
  options.window_closer = closer;
  store = GameSessionStore::make(std::move(options));
  begin("sleep 30", true);
  const auto started = std::chrono::steady_clock::now();
  auto stopped = stop_game_session(*store);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), game_still_running_text);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 400ms) << "waits for the whole close time";
  EXPECT_EQ(closer->requests(), 1);
  const GameSession after = status();
  EXPECT_EQ(after.phase, phase_running);
  EXPECT_EQ(after.revision, 1u);
  EXPECT_TRUE(vesk::testing::process_alive(after.pid.value_or(0))) << "a game is never killed";
}

TEST_F(GameSessionTest, SnapshotShowsTheHeadOfTheLog) {
  struct Case {
    const char* name;
    std::string content;
    std::string output;
  };
  const std::string euro = "\xe2\x82\xac";
  const Case cases[] = {
      {"short", "line 1\nline 2\n", "line 1\nline 2\n"},
      {"exactly 16384", std::string(16384, 'a'), std::string(16384, 'a')},
      {"16385", std::string(16385, 'b'), std::string(16384, 'b') + "\n[Výpis zkrácen]"},
      {"much longer", std::string(100000, 'c'), std::string(16384, 'c') + "\n[Výpis zkrácen]"},
      {"invalid UTF-8", "ok \xff\xfe end", "ok \xef\xbf\xbd\xef\xbf\xbd end"},
      {"character cut at the limit", std::string(16383, 'd') + euro,
       std::string(16383, 'd') + "\xef\xbf\xbd" + "\n[Výpis zkrácen]"},
  };
  begin("sleep 30", false);
  for (const Case& c : cases) {
    TempTree::write_at(tree.root() / "session.log", c.content);
    EXPECT_EQ(status().output, c.output) << c.name;
  }
  std::filesystem::remove(tree.root() / "session.log");
  EXPECT_EQ(status().output, "") << "missing log";
  std::filesystem::create_directory(tree.root() / "session.log");
  EXPECT_EQ(status().output, "") << "a folder";
  std::filesystem::remove(tree.root() / "session.log");
  TempTree::write_at(tree.root() / "elsewhere.log", "secret");
  std::filesystem::create_symlink(tree.root() / "elsewhere.log", tree.root() / "session.log");
  EXPECT_EQ(status().output, "") << "a symbolic link";
}

TEST_F(GameSessionTest, EndedSessionKeepsShowingItsLogUntilTheNextBegins) {
  TempTree::write_at(tree.root() / "session.log", "first run\n");
  begin("exit 0", false);
  ASSERT_TRUE(wait_for_end());
  EXPECT_EQ(status().output, "first run\n");
  EXPECT_EQ(status().output, "first run\n");
  // The next session's log is a new file; until it exists the output is empty.
  ASSERT_TRUE(routines::try_take_runtime_busy());
  {
    auto session = store->lock();
    begin_game_session(*session, shell_child("sleep 30"), tree.root() / "next.log", 1024, false);
  }
  const GameSession next = status();
  EXPECT_EQ(next.output, "");
  EXPECT_EQ(next.revision, 3u);
  EXPECT_EQ(next.ram_mb, 1024u);
  EXPECT_FALSE(next.exit_code.has_value());
  EXPECT_FALSE(next.ended_at_ms.has_value());
}

TEST_F(GameSessionTest, SnapshotsRepeatTheRevisionWhileTheDurationGrows) {
  begin("sleep 30", false);
  const GameSession first = status();
  std::this_thread::sleep_for(50ms);
  const GameSession second = status();
  EXPECT_EQ(first.revision, second.revision);
  EXPECT_GT(second.duration_ms, first.duration_ms);
  EXPECT_GE(second.duration_ms, 50u);
  EXPECT_EQ(peek().duration_ms, 0u) << "the record keeps 0 until the end";
}

TEST_F(GameSessionTest, FaultWhileHoldingTheLockMakesTheSessionUnavailable) {
  begin("sleep 30", false);
  const std::uint32_t pid = peek().pid.value_or(0);
  try {
    auto session = store->lock();
    throw std::runtime_error("fault");
  } catch (const std::runtime_error&) {
  }
  for (int i = 0; i < 2; ++i) {
    auto again = store->lock();
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error(), session_unavailable_text);
  }
  EXPECT_EQ(failure_text(runtime_session_status(*store)), session_unavailable_text);
  EXPECT_EQ(failure_text(stop_game_session(*store)), session_unavailable_text);
  stop_session_on_exit(*store);
  EXPECT_TRUE(vesk::testing::process_alive(pid)) << "the exit stop does nothing then";
  // Dropping the store lets go of the child (the test's own clean-up).
  store = GameSessionStore::make(quick_options());
  EXPECT_TRUE(wait_until([&] { return !vesk::testing::process_alive(pid); }));
  routines::release_runtime_busy();
}

TEST_F(GameSessionTest, MonitorEndsTheSessionAndThenItself) {
  begin("sleep 0.2; exit 5", false);
  std::weak_ptr<GameSessionStore> watched = store;
  {
    auto session = store->lock();
    ASSERT_TRUE(spawn_session_monitor(*session).has_value());
  }
  ASSERT_TRUE(wait_until([&] { return peek().phase == phase_failed; }));
  EXPECT_EQ(peek().exit_code, 5);
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
  // The monitor holds the store only until its next period.
  store = GameSessionStore::make(quick_options());
  EXPECT_TRUE(wait_until([&] { return watched.expired(); }, 2000ms));
}

TEST_F(GameSessionTest, MonitorThreadCarriesItsName) {
  begin("sleep 30", false);
  {
    auto session = store->lock();
    ASSERT_TRUE(spawn_session_monitor(*session).has_value());
  }
  auto named = [] {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error))
      if (vesk::testing::read_proc_file(task.path() / "comm") == "poltaru-session\n") return true;
    return false;
  };
  // Linux keeps the first 15 bytes of "poltaru-session-monitor".
  EXPECT_TRUE(wait_until(named, 2000ms));
}

TEST_F(GameSessionTest, MonitorThatCannotStartStopsTheSession) {
  SessionOptions options = quick_options();
  options.start_thread = [](std::function<void()>) -> std::expected<void, std::string> {
    return std::unexpected(std::string("Resource temporarily unavailable (os error 11)"));
  };
  store = GameSessionStore::make(std::move(options));
  begin("sleep 30", false);
  auto session = store->lock();
  auto monitored = spawn_session_monitor(*session);
  ASSERT_FALSE(monitored.has_value());
  EXPECT_EQ(monitored.error(), "Resource temporarily unavailable (os error 11)");
  EXPECT_EQ(session->record().state.phase, phase_stopped);
  EXPECT_FALSE(session->record().child.has_value());
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
}

TEST_F(GameSessionTest, ExitStopKillsATestSession) {
  begin("sleep 30", false);
  const std::uint32_t pid = peek().pid.value_or(0);
  stop_session_on_exit(*store);
  EXPECT_EQ(peek().phase, phase_stopped);
  EXPECT_FALSE(vesk::testing::process_alive(pid));
}

// A child whose questions fail as the test says (the real ones hardly ever do).
class ScriptedProcess final : public vesk::testing::PipelessProcess {
 public:
  std::optional<std::string> try_wait_error;
  std::optional<std::string> kill_error;
  bool exited = false;

  std::uint32_t pid() const override { return 4242; }
  std::expected<platform::ProcessExit, std::string> wait() override { return platform::ProcessExit{9, std::nullopt}; }
  std::expected<std::optional<platform::ProcessExit>, std::string> try_wait() override {
    if (try_wait_error) return std::unexpected(*try_wait_error);
    if (exited) return std::optional<platform::ProcessExit>(platform::ProcessExit{9, std::nullopt});
    return std::optional<platform::ProcessExit>{};
  }
  std::expected<void, std::string> kill() override {
    if (kill_error) return std::unexpected(*kill_error);
    exited = true;
    return {};
  }
};

TEST_F(GameSessionTest, FailingQuestionsTable) {
  struct Case {
    const char* name;
    bool game;
    std::optional<std::string> try_wait_error;
    std::optional<std::string> kill_error;
    bool through_stop;
    std::string_view phase;            // after the call
    std::optional<std::string> error;  // the stop's answer, or the record's error after a refresh
  };
  const std::string echild = "No child processes (os error 10)";
  const std::string eperm = "Operation not permitted (os error 1)";
  const Case cases[] = {
      {"refresh: the exit question fails", false, echild, std::nullopt, false, phase_failed, echild},
      {"refresh of a game: the same", true, echild, std::nullopt, false, phase_failed, echild},
      {"stop: the exit question fails", false, echild, std::nullopt, true, phase_running, echild},
      {"stop of a test session: the kill fails", false, std::nullopt, eperm, true, phase_running, eperm},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(routines::try_take_runtime_busy()) << c.name;
    auto process = std::make_unique<ScriptedProcess>();
    process->try_wait_error = c.try_wait_error;
    process->kill_error = c.kill_error;
    ScriptedProcess& scripted = *process;
    std::uint64_t revision = 0;
    {
      auto session = store->lock();
      begin_game_session(*session, ChildProcessGuard(std::move(process)), tree.root() / "x.log", 2048, c.game);
      revision = session->record().state.revision;
    }
    if (c.through_stop) {
      auto stopped = stop_game_session(*store);
      ASSERT_FALSE(stopped.has_value()) << c.name;
      EXPECT_EQ(stopped.error(), c.error) << c.name;
      const GameSession after = peek();
      EXPECT_EQ(after.phase, c.phase) << c.name;
      EXPECT_EQ(after.revision, revision) << c.name << ": nothing changes";
      EXPECT_EQ(routines::runtime_busy_flag().load(), 1) << c.name;
    } else {
      const GameSession after = status();
      EXPECT_EQ(after.phase, c.phase) << c.name;
      EXPECT_EQ(after.error, c.error) << c.name;
      EXPECT_FALSE(after.exit_code.has_value()) << c.name;
      EXPECT_EQ(after.revision, revision + 1) << c.name;
      EXPECT_EQ(routines::runtime_busy_flag().load(), 0) << c.name;
    }
    // Let the scripted child end so the next case can begin.
    scripted.try_wait_error.reset();
    scripted.kill_error.reset();
    scripted.exited = true;
    if (auto session = store->lock(); session->record().child) refresh_game_session(*session);
    EXPECT_EQ(routines::runtime_busy_flag().load(), 0) << c.name;
  }
}

TEST(StartDetachedThread, ThrowingBodyEndsOnlyItsThread) {
  auto ran = std::make_shared<std::atomic<bool>>(false);
  ASSERT_TRUE(start_detached_thread([ran] {
    ran->store(true);
    throw std::runtime_error("fault in a detached thread");
  }));
  EXPECT_TRUE(wait_until([&] { return ran->load(); }));
  std::this_thread::sleep_for(50ms);  // the process is still here after the throw
}

TEST_F(GameSessionTest, ChildGuardKillsARunningChildWhenDropped) {
  std::uint32_t pid = 0;
  {
    ChildProcessGuard guard = shell_child("sleep 30");
    pid = guard.pid();
    EXPECT_TRUE(vesk::testing::process_alive(pid));
  }
  EXPECT_FALSE(vesk::testing::process_alive(pid)) << "killed and reaped";
}

}  // namespace
}  // namespace vesk::runtime
