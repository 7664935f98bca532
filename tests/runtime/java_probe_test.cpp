// The Java probe: real children (the machine's Java through the launcher home's script, and
// small shell scripts) writing into the probe's log.
#include "runtime/java_probe.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>

#include "installed_world.hpp"
#include "routines/error_text.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/game_command.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;
using vesk::testing::TempTree;

const std::string cut_text = "\n[Výpis zkrácen; celý výstup v logu]";

platform::ProcessSpec shell_command(const std::string& script) {
  auto process_spec = game_command("/bin/sh");
  process_spec.args = {"-c", script};
  return process_spec;
}

class JavaProbeTest : public vesk::testing::InstalledWorldTest {
 protected:
  JavaProbeSettings probe_settings() const { return JavaProbeSettings{.profile = settings()}; }
};

TEST_F(JavaProbeTest, WorkingJavaWithTheStoredRam) {
  ASSERT_TRUE(write_settings_file(root(), Settings{4096}));
  const auto probe = run_java_probe(root(), probe_settings());
  ASSERT_TRUE(probe) << probe.error();
  EXPECT_TRUE(probe->success) << probe->output;
  EXPECT_FALSE(probe->timed_out);
  EXPECT_EQ(probe->exit_code, std::optional<std::int32_t>(0));
  EXPECT_EQ(probe->ram_mb, 4096u);
  EXPECT_GT(probe->pid, 0u);
  EXPECT_NE(probe->output.find("VM settings"), std::string::npos) << probe->output;
  EXPECT_NE(probe->output.find("version \""), std::string::npos) << probe->output;
  EXPECT_NE(probe->output.find("Max. Heap Size: 4.00G"), std::string::npos) << probe->output;

  const fs::path log(probe->log_path);
  EXPECT_EQ(log.parent_path(), root() / "logs");
  EXPECT_TRUE(std::regex_match(log.filename().string(),
                               std::regex("jvm-probe-" + std::to_string(::getpid()) + "-[0-9]+\\.log")))
      << log;
  EXPECT_EQ(TempTree::read(log), probe->output) << "the whole log when it is short";
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0);

  const auto json = java_probe_json(*probe);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"pid", "exitCode", "success", "timedOut", "durationMs", "ramMb", "logPath",
                                            "output"}));
}

TEST_F(JavaProbeTest, MachinesJava25WhenPresent) {
  const auto home = vesk::testing::machine_java25_home();
  if (!home) {
    GTEST_SKIP() << "no Java 25 on this machine";
  }
  machine().tree.write(machine().runtime_home_rel() + "/release", TempTree::read(*home / "release"));
  machine().write_java_script("exec '" + (*home / "bin/java").string() + "' \"$@\"\n");
  const auto probe = run_java_probe(root(), probe_settings());
  ASSERT_TRUE(probe) << probe.error();
  EXPECT_TRUE(probe->success) << probe->output;
  EXPECT_NE(probe->output.find("version \"25."), std::string::npos) << probe->output;
  EXPECT_NE(probe->output.find("Max. Heap Size: 4.00G"), std::string::npos) << probe->output;
}

TEST_F(JavaProbeTest, ArgumentsWorkingFolderAndEnvironment) {
  machine().write_java_script("{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; env | sort; } >&2\n");
  const auto probe = probe_java(root(), probe_settings());
  ASSERT_TRUE(probe) << probe.error();
  EXPECT_TRUE(probe->success);
  EXPECT_NE(probe->output.find(fs::canonical(minecraft() / "poltaru-26.3").string() + "\n"), std::string::npos)
      << probe->output;
  EXPECT_NE(probe->output.find("[-Xms256m]\n[-Xmx4096m]\n[-XshowSettings:vm]\n[-version]\n"), std::string::npos)
      << probe->output;
  EXPECT_EQ(probe->output.find("JAVA_HOME="), std::string::npos) << "a cleared environment";
}

TEST_F(JavaProbeTest, ProfileAndPlanTextsComeFirst) {
  machine().tree.write(machine().profile_rel() + "/mods/poltaru-world-map-0.1.5.jar", "altered");
  EXPECT_EQ(run_java_probe(root(), probe_settings()),
            std::unexpected(std::string("Install the POLTARU 26.3 mod pack in ~/.minecraft/poltaru-26.3.")));

  const auto fresh = fresh_machine();
  ASSERT_TRUE(write_settings_file(fresh->root(), Settings{8704}));
  EXPECT_EQ(run_java_probe(fresh->root(), JavaProbeSettings{.profile = fresh->settings()}),
            std::unexpected(std::string("Pro první test nastav nejvýše 8192 MiB RAM")));
  EXPECT_FALSE(fs::exists(fresh->root() / "logs")) << "no log before the checks pass";
}

TEST_F(JavaProbeTest, TwoProbesWriteTwoLogs) {
  const auto first = probe_java(root(), probe_settings());
  const auto second = probe_java(root(), probe_settings());
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  EXPECT_NE(first->log_path, second->log_path);
  std::size_t logs = 0;
  for (const auto& entry : fs::directory_iterator(root() / "logs")) {
    logs += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(logs, 2u);
}

TEST_F(JavaProbeTest, ClockBeforeTheEpoch) {
  auto s = probe_settings();
  s.clock = [] { return std::expected<std::uint64_t, std::string>(std::unexpect, routines::clock_error_text()); };
  EXPECT_EQ(probe_java(root(), s), std::unexpected(routines::clock_error_text()));
}

TEST_F(JavaProbeTest, BusyFlag) {
  ASSERT_TRUE(routines::try_take_runtime_busy());
  EXPECT_EQ(run_java_probe(root(), probe_settings()),
            std::unexpected(std::string("Instalace nebo kontrola již probíhá")));
  EXPECT_FALSE(fs::exists(root() / "logs"));
  routines::release_runtime_busy();
}

TEST(ProbeRam, RangeText) {
  EXPECT_EQ(probe_ram_range_text,
            "Pro test nastav 1024\xE2\x80\x93"
            "8192 MiB RAM po 512 MiB");
}

TEST(RunProbeProcess, OutputHeadTable) {
  struct Case {
    const char* name;
    std::size_t bytes;
    bool cut;
  };
  const Case cases[] = {
      {"empty", 0, false}, {"exactly 16,384", 16384, false}, {"16,385", 16385, true}, {"far more", 200000, true}};
  for (const auto& c : cases) {
    TempTree tree;
    const auto log = tree.root() / "probe.log";
    const auto probe = run_probe_process(
        shell_command("head -c " + std::to_string(c.bytes) + " /dev/zero | tr '\\0' 'x'"), log, 1024);
    ASSERT_TRUE(probe) << c.name << ": " << probe.error();
    const auto expected = std::string(std::min<std::size_t>(c.bytes, 16384), 'x') + (c.cut ? cut_text : "");
    EXPECT_EQ(probe->output, expected) << c.name;
    EXPECT_EQ(fs::file_size(log), c.bytes) << c.name << ": the log keeps everything";
  }
}

TEST(RunProbeProcess, StdoutAndStderrShareTheLogAndInvalidUtf8IsReplaced) {
  TempTree tree;
  const auto probe = run_probe_process(shell_command("printf 'out\\n'; printf 'err\\377\\n' >&2; exit 3"),
                                       tree.root() / "p.log", 2048);
  ASSERT_TRUE(probe) << probe.error();
  EXPECT_EQ(probe->output, "out\nerr\xEF\xBF\xBD\n");
  EXPECT_FALSE(probe->success);
  EXPECT_FALSE(probe->timed_out);
  EXPECT_EQ(probe->exit_code, std::optional<std::int32_t>(3));
  EXPECT_EQ(probe->ram_mb, 2048u);
}

TEST(RunProbeProcess, ChildThatNeverEndsIsKilledAtTheFirstPollPastTheLimit) {
  TempTree tree;
  const ProbeLimits limits{.run_limit = std::chrono::milliseconds(300), .poll_interval = std::chrono::milliseconds(10)};
  const auto probe = run_probe_process(shell_command("echo started; exec sleep 60"), tree.root() / "p.log", 1024,
                                       limits);
  ASSERT_TRUE(probe) << probe.error();
  EXPECT_TRUE(probe->timed_out);
  EXPECT_FALSE(probe->success);
  EXPECT_EQ(probe->exit_code, std::optional<std::int32_t>(128 + 9)) << "killed";
  EXPECT_GE(probe->duration_ms, 300u);
  EXPECT_EQ(probe->output, "started\n");
  EXPECT_NE(::kill(static_cast<pid_t>(probe->pid), 0), 0) << "the child is gone";
}

TEST(RunProbeProcess, IoFailures) {
  TempTree tree;
  const auto existing = tree.write("exists.log", "earlier");
  const auto refused = run_probe_process(shell_command("true"), existing, 1024);
  EXPECT_EQ(refused, std::unexpected(routines::io_error_text(std::make_error_code(std::errc::file_exists))));
  EXPECT_EQ(TempTree::read(existing), "earlier") << "an existing log is never overwritten";

  EXPECT_FALSE(run_probe_process(shell_command("true"), tree.root() / "missing/p.log", 1024));

  auto missing_program = game_command(tree.root() / "no-java");
  const auto not_started = run_probe_process(missing_program, tree.root() / "n.log", 1024);
  EXPECT_EQ(not_started,
            std::unexpected(routines::io_error_text(std::make_error_code(std::errc::no_such_file_or_directory))))
      << "the start failure is the system error's own text";
  EXPECT_TRUE(fs::exists(tree.root() / "n.log")) << "a failed probe leaves its log";
}

}  // namespace
}  // namespace vesk::runtime
