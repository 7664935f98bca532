#include "runtime/output_capture.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/utf8.hpp"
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

TEST_F(OutputPumpTest, ALineIsWrittenUpToTheRoomBelowTheCap) {
  struct Case {
    const char* name;
    std::uint64_t initial_size;
    std::string input;
    std::string appended;
  };
  const std::string line = std::string(100, 'z') + "\n";
  const std::string euro = "\xe2\x82\xac";  // three bytes
  const Case cases[] = {
      {"one byte below the cap: one byte of the line", game_log_cap_bytes - 1, line + line, "z"},
      {"room for exactly one line", game_log_cap_bytes - line.size(), line + line, line},
      {"room for a line and a half", game_log_cap_bytes - 151, line + line + line, line + std::string(50, 'z')},
      {"a character is never cut", game_log_cap_bytes - 2, euro + "\n", ""},
      {"a character that fits", game_log_cap_bytes - 4, "a" + euro + euro + "\n", "a" + euro},
      {"at the cap", game_log_cap_bytes, line + line, ""},
      {"over the cap", game_log_cap_bytes + 10, line + line, ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(log_path);
    auto log = open_log();
    ASSERT_EQ(::truncate(log_path.c_str(), static_cast<off_t>(c.initial_size)), 0);
    pump(c.input, log);
    EXPECT_EQ(std::filesystem::file_size(log_path), c.initial_size + c.appended.size()) << c.name;
    const std::string text = TempTree::read(log_path);
    EXPECT_EQ(text.substr(std::min<std::size_t>(text.size(), c.initial_size)), c.appended) << c.name;
  }
}

// Resident memory of this process in bytes.
std::uint64_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages_total = 0;
  std::uint64_t pages_resident = 0;
  statm >> pages_total >> pages_resident;
  return pages_resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(OutputPumpTest, EndlessLinesKeepMemoryAndTheLogBounded) {
  struct Case {
    const char* name;
    char fill;
    std::uint64_t bytes;
  };
  const Case cases[] = {
      {"64 MiB without a line feed", 'x', 64ull << 20},
      {"16 MB of carriage returns only", '\r', 16'000'000},
  };
  const std::string block(1 << 20, 'x');
  for (const Case& c : cases) {
    std::filesystem::remove(log_path);
    auto log = open_log();
    std::string piece(block.size(), c.fill);
    // A token that cannot occur keeps the masking path busy without matching.
    auto token = std::make_shared<const std::string>("tok-" + std::string(60, 'q'));
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const std::uint64_t before = resident_bytes();
    std::uint64_t peak = before;
    std::thread reader([&] { pump_game_output(fds[0], log, token); });
    for (std::uint64_t sent = 0; sent < c.bytes;) {
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), c.bytes - sent));
      const ssize_t n = ::write(fds[1], piece.data(), want);
      ASSERT_GT(n, 0) << c.name;
      sent += static_cast<std::uint64_t>(n);
      peak = std::max(peak, resident_bytes());
    }
    ::close(fds[1]);
    reader.join();
    peak = std::max(peak, resident_bytes());
    EXPECT_LT(peak - before, 4u << 20) << c.name << ": resident memory grew by " << (peak - before);
    EXPECT_EQ(std::filesystem::file_size(log_path), game_log_cap_bytes) << c.name;
  }
}

TEST_F(OutputPumpTest, LongLinesAndTokensAcrossPiecesMatchTheWholeLineForm) {
  // The line is handled in pieces; the log must read as if it had been masked and decoded whole.
  const std::string token = "tok-" + std::string(5000, 'T');
  std::string input;
  for (int i = 0; i < 40; ++i) {
    input += std::string(static_cast<std::size_t>(997 * i % 9000), 'a') + token + "\xe2\x82" + "\xac" + "\xf0\x9f";
  }
  input += "\n" + std::string(70000, 'b') + token.substr(0, 4999) + "\xc3";
  pump(input, open_log(), token);
  EXPECT_EQ(TempTree::read(log_path), redact_secret(decode_utf8_lossy(input), token));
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
