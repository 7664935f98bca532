#include "runtime/output_capture.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>
#include <utility>

#include "common/utf8.hpp"
#include "routines/error_text.hpp"
#include "runtime/text_replace.hpp"

namespace vesk::runtime {

SharedLogFile::SharedLogFile(int fd, std::uint64_t cap_bytes) : fd_(fd), cap_bytes_(cap_bytes) {}

SharedLogFile::~SharedLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::shared_ptr<SharedLogFile>, std::string> SharedLogFile::create_new(const std::filesystem::path& path,
                                                                                     std::uint64_t cap_bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(routines::io_error_text(std::error_code(errno, std::system_category())));
  return std::make_shared<SharedLogFile>(fd, cap_bytes);
}

bool SharedLogFile::unusable() const {
  std::lock_guard lock(mutex_);
  return unusable_;
}

void SharedLogFile::append_line(std::string_view line) noexcept {
  std::lock_guard lock(mutex_);
  if (unusable_) return;
  append_locked(line);
}

void SharedLogFile::append_locked(std::string_view line) noexcept {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return;
  if (static_cast<std::uint64_t>(info.st_size) >= cap_bytes_) return;
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

std::string redact_secret(std::string_view line, std::string_view token) {
  if (token.empty()) return std::string(line);
  return replace_all(line, token, redaction_text);
}

void pump_game_output(int pipe_fd, const std::shared_ptr<SharedLogFile>& log,
                      const std::shared_ptr<const std::string>& token) noexcept {
  try {
    char buffer[pump_read_buffer_bytes];
    std::string line;
    std::size_t start = 0;
    std::size_t end = 0;
    auto flush_line = [&] {
      const std::string masked = redact_secret(decode_utf8_lossy(line), *token);
      log->append_line(masked);
      line.clear();
    };
    for (;;) {
      if (start == end) {
        const ssize_t n = ::read(pipe_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        start = 0;
        end = static_cast<std::size_t>(n);
      }
      const std::string_view chunk(buffer + start, end - start);
      const std::size_t feed = chunk.find('\n');
      if (feed == std::string_view::npos) {
        line.append(chunk);
        start = end;
        continue;
      }
      line.append(chunk.substr(0, feed + 1));
      start += feed + 1;
      flush_line();
    }
    if (!line.empty()) flush_line();
  } catch (...) {
    // A reader reports nothing; the pipe is still closed below.
  }
  ::close(pipe_fd);
}

std::expected<void, std::string> spawn_output_pump(int pipe_fd, std::shared_ptr<SharedLogFile> log,
                                                   std::shared_ptr<const std::string> token) {
  try {
    std::thread reader(
        [pipe_fd, log = std::move(log), token = std::move(token)] { pump_game_output(pipe_fd, log, token); });
    reader.detach();
    return {};
  } catch (const std::system_error& error) {
    ::close(pipe_fd);
    return std::unexpected(routines::io_error_text(error.code()));
  } catch (...) {
    ::close(pipe_fd);  // the pipe is this function's either way
    throw;
  }
}

}  // namespace vesk::runtime
