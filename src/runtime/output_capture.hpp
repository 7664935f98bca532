#pragma once
// Copies a running game's standard output and standard error, line by line, into its log
// file, with the access token masked and the file capped at 8 MiB. One detached reader
// thread per pipe; the two share the log file through its own lock. SharedLogFile is
// thread-safe; redact_secret is a pure function.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace vesk::runtime {

inline constexpr std::uint64_t game_log_cap_bytes = 8388608;  // 8 MiB
inline constexpr std::string_view redaction_text = "[redacted]";
inline constexpr std::size_t pump_read_buffer_bytes = 8192;
// A line up to this size reaches the log in one write; a longer one in pieces of this size.
inline constexpr std::size_t line_piece_bytes = 65536;

// The game's "minecraft.log", open for appending, with the lock both readers take for
// one size query and one write. A holder that unwinds while holding the lock marks the
// file unusable for good; later lines are dropped.
class SharedLogFile {
 public:
  // Takes ownership of `fd` (opened with O_APPEND | O_CLOEXEC); closed with the object.
  explicit SharedLogFile(int fd, std::uint64_t cap_bytes = game_log_cap_bytes);
  SharedLogFile(const SharedLogFile&) = delete;
  SharedLogFile& operator=(const SharedLogFile&) = delete;
  ~SharedLogFile();

  // Creates `path` new (fails when it exists) for appending. Failure: the I/O error text.
  [[nodiscard]] static std::expected<std::shared_ptr<SharedLogFile>, std::string> create_new(
      const std::filesystem::path& path, std::uint64_t cap_bytes = game_log_cap_bytes);

  // Appends as much of the piece as fits below the cap (cut on a character boundary); a
  // failed size query or write loses it. True when the whole piece was written. Never throws.
  bool append_piece(std::string_view piece) noexcept;
  void append_line(std::string_view line) noexcept;
  [[nodiscard]] bool unusable() const;

  // Runs `body` under the file's lock as a holder; marks the file unusable when it throws
  // (and passes the exception on).
  template <typename Body>
  void with_lock(Body&& body);

 private:
  bool append_locked(std::string_view piece) noexcept;
  int fd_;
  std::uint64_t cap_bytes_;
  mutable std::mutex mutex_;
  bool unusable_ = false;
};

template <typename Body>
void SharedLogFile::with_lock(Body&& body) {
  std::lock_guard lock(mutex_);
  try {
    body();
  } catch (...) {
    unusable_ = true;
    throw;
  }
}

// `line` with every occurrence of `token` (exact bytes, left to right, not overlapping)
// replaced by "[redacted]". An empty token changes nothing.
[[nodiscard]] std::string redact_secret(std::string_view line, std::string_view token);

// The reader thread's body: lines (up to and including "\n", or the rest at the end)
// decoded lossily, masked and appended, until end of input or a read failure; then the
// pipe is closed. A line longer than the room left below the cap is written up to that
// room and the rest of it dropped. Memory stays bounded by the read buffer, one line piece
// and the token's length, whatever the game writes. Reports nothing.
void pump_game_output(int pipe_fd, const std::shared_ptr<SharedLogFile>& log,
                      const std::shared_ptr<const std::string>& token) noexcept;

// Starts one detached, unnamed reader thread that owns `pipe_fd`. Failure (no thread could
// be made): the thread-start error text; the pipe is closed then.
[[nodiscard]] std::expected<void, std::string> spawn_output_pump(int pipe_fd, std::shared_ptr<SharedLogFile> log,
                                                                 std::shared_ptr<const std::string> token);

}  // namespace vesk::runtime
