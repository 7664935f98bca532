#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "runtime/child_helpers.hpp"
#include "runtime/embedded_classes.hpp"
#include "runtime/game_launch.hpp"
#include "runtime/game_process.hpp"
#include "runtime/launch_arguments.hpp"
#include "runtime/launch_plan_fixture.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::TempTree;

std::uint16_t class_major(std::span<const std::uint8_t> bytes) {
  return static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
}

TEST(EmbeddedClasses, CarryTheirClassFileVersions) {
  const auto probe = session_probe_class_bytes();
  const auto bootstrap = game_bootstrap_class_bytes();
  ASSERT_GT(probe.size(), 8u);
  ASSERT_GT(bootstrap.size(), 8u);
  EXPECT_EQ(probe[0], 0xca);
  EXPECT_EQ(class_major(probe), 52);
  EXPECT_EQ(class_major(bootstrap), 65);
  EXPECT_EQ(bootstrap[4] | bootstrap[5], 0) << "minor version 0";
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

struct JavaRun {
  std::int32_t exit_code = -1;
  std::string out;
  std::string err;
};

// The bootstrap class run by the machine's Java 25 against the stand-in game classes.
class BootstrapTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef VESK_GAME_STUB_CLASSES
    GTEST_SKIP() << "no javac at build time for the stand-in game classes";
#else
    java_home = vesk::testing::machine_java_home(25);
    if (!java_home) GTEST_SKIP() << "no Java 25 on this machine";
    ASSERT_TRUE(vesk::testing::sigpipe_ignored);
    const auto bytes = game_bootstrap_class_bytes();
    TempTree::write_at(tree.root() / "PoltaruGameBootstrap.class",
                       std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
#endif
  }

  JavaRun run(const std::string& input, std::vector<std::string> extra_jvm = {},
              std::vector<std::string> extra_args = {}) {
    platform::ProcessSpec process_spec;
    process_spec.program = *java_home / "bin/java";
    process_spec.args = std::move(extra_jvm);
#ifdef VESK_GAME_STUB_CLASSES
    process_spec.args.insert(process_spec.args.end(),
                             {"-cp", tree.root().string() + ":" + VESK_GAME_STUB_CLASSES, "PoltaruGameBootstrap"});
#endif
    process_spec.args.insert(process_spec.args.end(), extra_args.begin(), extra_args.end());
    process_spec.stdin_mode = process_spec.stdout_mode = process_spec.stderr_mode = platform::StreamMode::pipe;
    auto process = platform::start_process(process_spec);
    EXPECT_TRUE(process.has_value());
    JavaRun result;
    std::thread out([&] { result.out = read_all((*process)->stdout_fd()); });
    std::thread err([&] { result.err = read_all((*process)->stderr_fd()); });
    const int in = (*process)->take_stdin();
    (void)::write(in, input.data(), input.size());
    ::close(in);
    out.join();
    err.join();
    auto exit = (*process)->wait();
    result.exit_code = exit ? exit_code_of(*exit) : -1;
    return result;
  }

  std::optional<std::filesystem::path> java_home;
  TempTree tree;
};

std::string be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>((value >> 16) & 0xff),
          static_cast<char>((value >> 8) & 0xff), static_cast<char>(value & 0xff)};
}

TEST_F(BootstrapTest, StartsTheMainClassWithTheChannelArguments) {
  const std::vector<std::string> arguments = {"--username", "Steve", "", "\xc3\xa9t\xc3\xa9", std::string(16384, 'k')};
  // The stand-ins print through System.out, which writes ASCII in an environment without a locale.
  const JavaRun fabric = run(encode_launch_arguments(arguments), {"-Dstdout.encoding=UTF-8"});
  EXPECT_EQ(fabric.exit_code, 0) << fabric.err;
  EXPECT_TRUE(fabric.out == "main=fabric count=5\narg=--username\narg=Steve\narg=\narg=\xc3\xa9t\xc3\xa9\narg=" +
                                std::string(16384, 'k') + "\n")
      << fabric.out.substr(0, 200);
  for (const char* property : {"-Dwendrel.vanilla=true", "-Dwendrel.vanilla=TRUE"}) {
    const JavaRun vanilla = run(encode_launch_arguments(std::vector<std::string>{"x"}), {property});
    EXPECT_EQ(vanilla.out, "main=vanilla count=1\narg=x\n") << property << vanilla.err;
  }
  const JavaRun not_true = run(encode_launch_arguments(std::vector<std::string>{"x"}), {"-Dwendrel.vanilla=yes"});
  EXPECT_EQ(not_true.out, "main=fabric count=1\narg=x\n");
}

TEST_F(BootstrapTest, MalformedChannelEndsTheJvm) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> extra_args;
    std::string error;
  };
  const Case cases[] = {
      {"command-line argument",
       encode_launch_arguments(std::vector<std::string>{"x"}),
       {"extra"},
       "java.io.IOException: Unexpected launcher arguments"},
      {"count 0", be32(0), {}, "java.io.IOException: Invalid game argument count"},
      {"count 129", be32(129), {}, "java.io.IOException: Invalid game argument count"},
      {"negative length", be32(1) + be32(0xffffffffu), {}, "java.io.IOException: Invalid game argument length"},
      {"length 16385", be32(1) + be32(16385), {}, "java.io.IOException: Invalid game argument length"},
      {"input ends inside an argument",
       be32(1) + be32(10) + "abc",
       {},
       "java.io.EOFException: Incomplete game arguments"},
      {"input ends before the count", "", {}, "java.io.EOFException"},
      {"input ends before a length", be32(2) + be32(1) + "a", {}, "java.io.EOFException"},
      {"the game's own exception passes unwrapped",
       encode_launch_arguments(std::vector<std::string>{"throw"}),
       {},
       "java.lang.IllegalStateException: game refused"},
  };
  for (const Case& c : cases) {
    const JavaRun result = run(c.input, {}, c.extra_args);
    EXPECT_NE(result.exit_code, 0) << c.name;
    EXPECT_NE(result.err.find("Exception in thread \"main\" " + c.error), std::string::npos)
        << c.name << ": " << result.err;
    EXPECT_EQ(result.err.find("InvocationTargetException"), std::string::npos) << c.name;
  }
}

TEST_F(BootstrapTest, WholeStartThroughTheGameProcess) {
#ifdef VESK_GAME_STUB_CLASSES
  // A Java home whose Java is a script running the real Java 25, the plan's libraries the stand-ins.
  TempTree::write_at(tree.root() / "jhome/bin/java",
                     "#!/bin/sh\nexec " + (*java_home / "bin/java").string() + " \"$@\"\n");
  std::filesystem::permissions(tree.root() / "jhome/bin/java", std::filesystem::perms::owner_all);
  std::filesystem::create_directories(tree.root() / "game");
  install::LaunchPlan plan = vesk::testing::sample_launch_plan(tree.root() / "jhome/bin/java", tree.root() / "game");
  plan.classpath = VESK_GAME_STUB_CLASSES;
  plan.jvm_arguments = {"-cp", "${classpath}"};
  const GameCredentials credentials = vesk::testing::sample_credentials();
  auto launch = prepare_game_launch(tree.root() / "runtime", plan, credentials, "srv.example:25565");
  ASSERT_TRUE(launch.has_value()) << launch.error();
  auto child = start_game_process(*launch, credentials.access_token);
  ASSERT_TRUE(child.has_value()) << child.error();
  auto code = child->wait();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
  const std::filesystem::path log = launch->log_file_path;
  launch->log_file.reset();
  ASSERT_TRUE(vesk::testing::wait_until([&] { return TempTree::read(log).find("srv.example") != std::string::npos; }));
  const std::string text = TempTree::read(log);
  EXPECT_TRUE(text.starts_with("main=fabric count=24\n")) << text;
  EXPECT_NE(text.find("arg=[redacted]\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(credentials.access_token), std::string::npos) << text;
  EXPECT_NE(text.find("arg=--quickPlayMultiplayer\narg=srv.example:25565\n"), std::string::npos) << text;
#endif
}

}  // namespace
}  // namespace vesk::runtime
