#include "runtime/launch_arguments.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/child_helpers.hpp"
#include "support/failure_text.hpp"

using vesk::testing::failure_text;

namespace vesk::runtime {
namespace {

// Writes through a pipe and returns what the other end received (read to its end, so the
// writer's close is seen too).
std::pair<std::expected<void, std::string>, std::string> write_through_pipe(const std::vector<std::string>& arguments) {
  int fds[2];
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[65536];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
  });
  auto result = write_launch_arguments(fds[1], arguments);
  reader.join();  // ends only because the writer closed its end
  return {result, received};
}

TEST(LaunchArguments, ChannelBytes) {
  auto [result, bytes] = write_through_pipe({"ab", "", "\xc3\xa9"});
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(bytes, std::string("\0\0\0\x03"
                               "\0\0\0\x02"
                               "ab"
                               "\0\0\0\0"
                               "\0\0\0\x02"
                               "\xc3\xa9",
                               20));
}

TEST(LaunchArguments, LimitsTable) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool accepted;
  };
  const Case cases[] = {
      {"one", {"x"}, true},
      {"128 arguments", std::vector<std::string>(128, "a"), true},
      {"129 arguments", std::vector<std::string>(129, "a"), false},
      {"none", {}, false},
      {"16384 bytes", {std::string(16384, 'l')}, true},
      {"16385 bytes", {"ok", std::string(16385, 'l')}, false},
      {"empty argument", {""}, true},
  };
  for (const Case& c : cases) {
    auto [result, bytes] = write_through_pipe(c.arguments);
    EXPECT_EQ(result.has_value(), c.accepted) << c.name;
    if (c.accepted) {
      EXPECT_EQ(bytes, encode_launch_arguments(c.arguments)) << c.name;
    } else {
      EXPECT_EQ(failure_text(result), invalid_game_arguments_text) << c.name;
      EXPECT_EQ(bytes, "") << c.name << ": nothing written, and the handle still closed";
    }
  }
}

TEST(LaunchArguments, WriteFailureIsTheIoText) {
  ASSERT_TRUE(vesk::testing::sigpipe_ignored);
  int fds[2];
  ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  ::close(fds[0]);  // the child already ended
  auto result = write_launch_arguments(fds[1], std::vector<std::string>{"x"});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Broken pipe (os error 32)");
  EXPECT_EQ(::fcntl(fds[1], F_GETFD), -1) << "closed after the failure";
}

}  // namespace
}  // namespace vesk::runtime
