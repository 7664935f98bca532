#include "runtime/output_capture.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/child_helpers.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::TempTree;

TEST(RedactSecret, Table) {
  struct Case {
    const char* name;
    std::string line;
    std::string token;
    std::string expected;
  };
  const Case cases[] = {
      {"no token", "hello world\n", "tok-123", "hello world\n"},
      {"once", "auth tok-123 ok\n", "tok-123", "auth [redacted] ok\n"},
      {"twice", "tok-123 and tok-123\n", "tok-123", "[redacted] and [redacted]\n"},
      {"back to back", "tok-123tok-123", "tok-123", "[redacted][redacted]"},
      {"first half only", "tok- is not it\n", "tok-123", "tok- is not it\n"},
      {"case counts", "TOK-123\n", "tok-123", "TOK-123\n"},
      {"no overlap", "aaaa", "aa", "[redacted][redacted]"},
      {"overlap leftover", "aaa", "aa", "[redacted]a"},
      {"whole line", "tok-123", "tok-123", "[redacted]"},
  };
  for (const Case& c : cases) EXPECT_EQ(redact_secret(c.line, c.token), c.expected) << c.name;
}

class OutputPumpTest : public ::testing::Test {
 protected:
  std::shared_ptr<SharedLogFile> open_log() {
    auto log = SharedLogFile::create_new(log_path);
    EXPECT_TRUE(log.has_value());
    return log.value_or(nullptr);
  }

  // Feeds `input` through a pipe into the pump and waits for it to finish.
  void pump(const std::string& input, const std::shared_ptr<SharedLogFile>& log, const std::string& token = "secret") {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    auto shared_token = std::make_shared<const std::string>(token);
    std::thread reader([&] { pump_game_output(fds[0], log, shared_token); });
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = ::write(fds[1], input.data() + done, input.size() - done);
      ASSERT_GT(n, 0);
      done += static_cast<std::size_t>(n);
    }
    ::close(fds[1]);
    reader.join();
  }

  TempTree tree;
  std::filesystem::path log_path = tree.root() / "minecraft.log";
};

TEST_F(OutputPumpTest, LinesReachTheLogMaskedAndDecoded) {
  struct Case {
    const char* name;
    std::string input;
    std::string logged;
  };
  const Case cases[] = {
      {"lines", "one\ntwo\n", "one\ntwo\n"},
      {"last line without line feed", "one\ntwo", "one\ntwo"},
      {"token masked", "token=secret\nsecret secret\n", "token=[redacted]\n[redacted] [redacted]\n"},
      {"invalid UTF-8",
       "a\xff"
       "b\n",
       "a\xef\xbf\xbd"
       "b\n"},
      {"windows line endings", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"long line over the read buffer", std::string(20000, 'x') + "\n", std::string(20000, 'x') + "\n"},
      {"token across the read buffer", std::string(8190, 'y') + "secret\n", std::string(8190, 'y') + "[redacted]\n"},
      {"nothing", "", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log_path);
    pump(c.input, open_log());
    EXPECT_EQ(TempTree::read(log_path), c.logged) << c.name;
  }
}

TEST_F(OutputPumpTest, CapIsCheckedBeforeEachLine) {
  struct Case {
    const char* name;
    std::uint64_t initial_size;
    bool written;
  };
  const Case cases[] = {
      {"one byte below the cap: the whole line", game_log_cap_bytes - 1, true},
      {"at the cap", game_log_cap_bytes, false},
      {"over the cap", game_log_cap_bytes + 10, false},
  };
  const std::string line = std::string(100, 'z') + "\n";
  for (const Case& c : cases) {
    std::filesystem::remove(log_path);
    auto log = open_log();
    ASSERT_EQ(::truncate(log_path.c_str(), static_cast<off_t>(c.initial_size)), 0);
    pump(line + line, log);
    const std::uint64_t expected = c.initial_size + (c.written ? line.size() : 0);
    EXPECT_EQ(std::filesystem::file_size(log_path), expected) << c.name;
  }
}

TEST_F(OutputPumpTest, TwoReadersWriteWholeLines) {
  auto log = open_log();
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
  auto token = std::make_shared<const std::string>("secret");
  ASSERT_TRUE(spawn_output_pump(out[0], log, token).has_value());
  ASSERT_TRUE(spawn_output_pump(err[0], log, token).has_value());
  constexpr int lines = 2000;
  auto writer = [](int fd, char mark) {
    for (int i = 0; i < lines; ++i) {
      const std::string line = std::string(300, mark) + " " + std::to_string(i) + "\n";
      ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    ::close(fd);
  };
  std::thread a(writer, out[1], 'o');
  std::thread b(writer, err[1], 'e');
  a.join();
  b.join();
  log.reset();  // the readers hold the file until their pipes end
  ASSERT_TRUE(vesk::testing::wait_until([&] {
    return std::count(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(log_path)),
                      std::istreambuf_iterator<char>(), '\n') == 2 * lines;
  }));
  std::ifstream file(log_path);
  std::string line;
  int seen_o = 0, seen_e = 0;
  while (std::getline(file, line)) {
    const char mark = line.front();
    ASSERT_TRUE(mark == 'o' || mark == 'e') << line.substr(0, 20);
    EXPECT_EQ(line.substr(0, 300), std::string(300, mark)) << "a line mixed with another";
    (mark == 'o' ? seen_o : seen_e) += 1;
  }
  EXPECT_EQ(seen_o, lines);
  EXPECT_EQ(seen_e, lines);
}

TEST_F(OutputPumpTest, UnusableLogDropsLinesButDrainsThePipe) {
  auto log = open_log();
  pump("before\n", log);
  EXPECT_THROW(log->with_lock([] { throw std::runtime_error("fault"); }), std::runtime_error);
  EXPECT_TRUE(log->unusable());
  pump(std::string(200000, 'q') + "\nafter\n", log);  // more than a pipe holds: must be read
  EXPECT_EQ(TempTree::read(log_path), "before\n");
}

TEST_F(OutputPumpTest, LogFileIsCreatedNew) {
  TempTree::write_at(log_path, "old");
  auto again = SharedLogFile::create_new(log_path);
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "File exists (os error 17)");
}

}  // namespace
}  // namespace vesk::runtime
