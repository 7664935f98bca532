#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/temp_tree.hpp"

namespace vesk::platform {
namespace {

using vesk::testing::TempTree;

std::unique_ptr<Process> run_shell(const std::string& script, ProcessSpec process_spec = {}) {
  process_spec.program = "/bin/sh";
  process_spec.args = {"-c", script};
  auto started = spawn_process(process_spec);
  EXPECT_TRUE(started.has_value()) << (started ? "" : started.error().message());
  return std::move(*started);
}

// Entries of /proc/self/fd (the listing's own descriptor included, the same each time).
std::size_t open_descriptor_count() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(SpawnProcess, OutputsIntoGivenDescriptors) {
  TempTree tree;
  const auto log = tree.root() / "out.log";
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ProcessSpec process_spec;
  process_spec.stdout_mode = StreamMode::descriptor;
  process_spec.stdout_target = fd;
  process_spec.stderr_mode = StreamMode::descriptor;
  process_spec.stderr_target = copy;
  auto child = run_shell("echo out; echo err >&2", process_spec);
  ::close(fd);
  ::close(copy);
  ASSERT_TRUE(child->wait().has_value());
  EXPECT_EQ(TempTree::read(log), "out\nerr\n");
}

TEST(SpawnProcess, MissingDescriptorIsRefused) {
  ProcessSpec process_spec;
  process_spec.program = "/bin/true";
  process_spec.stdin_mode = StreamMode::pipe;  // made before the refusal: must not stay open
  process_spec.stdout_mode = StreamMode::descriptor;
  const auto open_before = open_descriptor_count();
  auto started = spawn_process(process_spec);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().value(), EBADF);
  EXPECT_EQ(open_descriptor_count(), open_before) << "no pipe end left behind";
}

TEST(SpawnProcess, FailuresKeepTheSystemError) {
  ProcessSpec process_spec;
  process_spec.program = "/nonexistent/java";
  auto spawned = spawn_process(process_spec);
  ASSERT_FALSE(spawned.has_value());
  EXPECT_EQ(spawned.error().value(), ENOENT);
  auto started = start_process(process_spec);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error(), "cannot start /nonexistent/java: No such file or directory (os error 2)");
}

TEST(SpawnProcess, ChildGetsOnlyTheStandardDescriptorsAndItsFolder) {
  TempTree tree;
  // Deliberately without close-on-exec, and above what the listing itself opens.
  const int opened = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int leaked = ::dup2(opened, 57);
  ::close(opened);
  ASSERT_EQ(leaked, 57);
  ProcessSpec process_spec;
  process_spec.working_dir = tree.root();
  process_spec.stdout_mode = StreamMode::pipe;
  auto child = run_shell("pwd; ls /proc/self/fd", process_spec);
  ::close(leaked);
  std::string out;
  char buffer[512];
  for (ssize_t n; (n = ::read(child->stdout_fd(), buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<std::size_t>(n));
  ASSERT_TRUE(child->wait().has_value());
  // pwd, then 0 1 2 and the descriptor ls itself opens for the listing.
  EXPECT_TRUE(out.starts_with(tree.root().string() + "\n")) << out;
  EXPECT_EQ(out.find("\n" + std::to_string(leaked) + "\n"), std::string::npos) << out;
}

TEST(KeptEnvironment, OnlyTheListedVariablesInOrder) {
  const std::map<std::string, std::string, std::less<>> values = {
      {"PATH", "/usr/bin"},      {"HOME", "/home/p"}, {"DISPLAY", ":1"},       {"JAVA_HOME", "/opt/java"},
      {"LC_ALL", "cs_CZ.UTF-8"}, {"TEMP", "/tmp"},    {"XAUTHORITY", "/x\xff"}};
  EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
    auto found = values.find(name);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
  };
  EXPECT_EQ(kept_environment(env),
            (std::vector<std::string>{"DISPLAY=:1", "XAUTHORITY=/x\xff", "HOME=/home/p", "LC_ALL=cs_CZ.UTF-8"}));
}

}  // namespace
}  // namespace vesk::platform
