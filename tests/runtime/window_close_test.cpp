// X11 tests of the close request and of stopping a game through its window. They need an
// X server and run on a private Xvfb (the runtime_x11_tests entry starts one and sets
// VESK_X11_TESTS).

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/process.hpp"
#include "platform/window_close.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/child_helpers.hpp"
#include "runtime/game_session.hpp"
#include "runtime/session_commands.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using namespace std::chrono_literals;

bool x11_tests_enabled() { return std::getenv("VESK_X11_TESTS") != nullptr && std::getenv("DISPLAY") != nullptr; }

// A running fake game whose window the server already has.
struct FakeGame {
  std::unique_ptr<platform::Process> process;
  std::string output;

  // Reads its standard output until `text` arrived or `limit` passed.
  bool wait_for(std::string_view text, std::chrono::milliseconds limit = 10000ms) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (output.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                              std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{process->stdout_fd(), POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      const ssize_t n = ::read(process->stdout_fd(), buffer, sizeof buffer);
      if (n <= 0) return false;
      output.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
};

FakeGame start_fake_game(std::vector<std::string> options) {
  platform::ProcessSpec process_spec;
  process_spec.program = VESK_FAKE_GAME;
  process_spec.args = std::move(options);
  process_spec.env = platform::kept_environment();
  process_spec.stdout_mode = platform::StreamMode::pipe;
  process_spec.stderr_mode = platform::StreamMode::inherit;
  auto started = platform::start_process(process_spec);
  EXPECT_TRUE(started.has_value());
  FakeGame game{std::move(*started), {}};
  EXPECT_TRUE(game.wait_for("ready\n")) << game.output;
  return game;
}

class X11WindowClose : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x11_tests_enabled()) GTEST_SKIP() << "needs the X server of runtime_x11_tests";
  }
};

TEST_F(X11WindowClose, FindsTheFirstVisibleWindowOfThePid) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool use_xres;
    bool found;
  };
  const Case cases[] = {
      {"visible window", {}, true, true},
      {"through _NET_WM_PID alone", {}, false, true},
      {"owner from the server without _NET_WM_PID", {"--no-pid"}, true, true},
      {"no owner known", {"--no-pid"}, false, false},
      {"the server's owner beats a wrong _NET_WM_PID", {"--pid=1"}, true, true},
      {"a wrong _NET_WM_PID alone", {"--pid=1"}, false, false},
      {"not mapped", {"--unmapped"}, true, false},
      {"minimised: shown, though not mapped", {"--iconic"}, true, true},
      {"withdrawn", {"--withdrawn"}, true, false},
      {"no WM_DELETE_WINDOW", {"--no-protocols"}, true, false},
  };
  for (const Case& c : cases) {
    FakeGame game = start_fake_game(c.options);
    auto closer = platform::make_xcb_window_closer({c.use_xres});
    EXPECT_EQ(closer->request_close(game.process->pid()), c.found) << c.name;
    if (c.found) {
      EXPECT_TRUE(game.wait_for("close requested\n")) << c.name;
      auto exit = game.process->wait();
      ASSERT_TRUE(exit.has_value()) << c.name;
      EXPECT_EQ(exit->code, 0) << c.name;
    } else {
      EXPECT_FALSE(game.wait_for("close requested\n", 200ms)) << c.name;
      ASSERT_TRUE(game.process->kill().has_value());
      (void)game.process->wait();
    }
  }
}

TEST_F(X11WindowClose, OtherProcessesWindowsAreLeftAlone) {
  FakeGame game = start_fake_game({});
  auto closer = platform::make_window_closer();
  EXPECT_FALSE(closer->request_close(static_cast<std::uint32_t>(::getpid())));
  EXPECT_FALSE(game.wait_for("close requested\n", 200ms));
  ASSERT_TRUE(game.process->kill().has_value());
  (void)game.process->wait();
}

class X11GameStop : public X11WindowClose {
 protected:
  void TearDown() override {
    if (auto session = store->lock(); session && session->record().child)
      finish_game_session(*session, phase_stopped, std::nullopt, std::nullopt);
    routines::release_runtime_busy();
  }

  // Begins a game session holding the fake game; its output stays readable for the test.
  FakeGame& begin_game(std::vector<std::string> options) {
    game = start_fake_game(std::move(options));
    EXPECT_TRUE(routines::try_take_runtime_busy());
    auto process = std::make_unique<ForwardingProcess>(*game.process);
    auto session = store->lock();
    begin_game_session(*session, ChildProcessGuard(std::move(process)), tree.root() / "minecraft.log", 4096, true);
    return game;
  }

  // Lets the session's guard own the process while the test still reads its output.
  class ForwardingProcess final : public vesk::testing::PipelessProcess {
   public:
    explicit ForwardingProcess(platform::Process& inner) : inner_(inner) {}
    std::uint32_t pid() const override { return inner_.pid(); }
    std::expected<platform::ProcessExit, std::string> wait() override { return inner_.wait(); }
    std::expected<std::optional<platform::ProcessExit>, std::string> try_wait() override { return inner_.try_wait(); }
    std::expected<void, std::string> kill() override { return inner_.kill(); }

   private:
    platform::Process& inner_;
  };

  std::shared_ptr<GameSessionStore> make_store(std::chrono::milliseconds close_wait) {
    SessionOptions options;
    options.close_wait = close_wait;
    return GameSessionStore::make(std::move(options));
  }

  vesk::testing::TempTree tree;
  FakeGame game;
  std::shared_ptr<GameSessionStore> store = make_store(8000ms);
};

TEST_F(X11GameStop, GameClosesThroughItsWindow) {
  begin_game({"--exit=0"});
  auto stopped = stop_game_session(*store);
  ASSERT_TRUE(stopped.has_value()) << stopped.error();
  EXPECT_EQ(stopped->phase, phase_stopped);
  EXPECT_EQ(stopped->exit_code, 0);
  EXPECT_TRUE(game.output.find("close requested") != std::string::npos || game.wait_for("close requested\n"));
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);
}

TEST_F(X11GameStop, GameThatStaysOpenKeepsItsSession) {
  store = make_store(500ms);
  begin_game({"--ignore-close"});
  auto stopped = stop_game_session(*store);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), game_still_running_text);
  EXPECT_TRUE(game.wait_for("close requested\n"));
  const GameSession after = runtime_session_status(*store).value();
  EXPECT_EQ(after.phase, phase_running);
  EXPECT_EQ(after.revision, 1u);
  EXPECT_TRUE(vesk::testing::process_alive(after.pid.value_or(0)));
}

TEST_F(X11GameStop, GameWithoutVisibleWindowAnswersAtOnce) {
  begin_game({"--unmapped"});
  const auto started = std::chrono::steady_clock::now();
  auto stopped = stop_game_session(*store);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), game_still_running_text);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2000ms);
  EXPECT_EQ(runtime_session_status(*store)->revision, 1u);
}

TEST_F(X11GameStop, ApplicationExitAsksTheGameToClose) {
  begin_game({"--exit=3"});
  stop_session_on_exit(*store);
  auto session = store->lock();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->record().state.phase, phase_stopped);
  EXPECT_EQ(session->record().state.exit_code, 3);
}

}  // namespace
}  // namespace vesk::runtime
