#include "runtime/output_capture.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

void SharedLogFile::append_line(std::string_view line) noexcept { (void)append_piece(line); }

bool SharedLogFile::append_piece(std::string_view piece) noexcept {
  std::lock_guard lock(mutex_);
  if (unusable_) return false;
  return append_locked(piece);
}

namespace {

// The longest prefix of `text` of at most `room` bytes that ends on a character boundary.
std::size_t fitting_prefix(std::string_view text, std::uint64_t room) {
  if (room >= text.size()) return text.size();
  auto cut = static_cast<std::size_t>(room);
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

}  // namespace

bool SharedLogFile::append_locked(std::string_view piece) noexcept {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return false;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size >= cap_bytes_) return false;
  const std::size_t fits = fitting_prefix(piece, cap_bytes_ - size);
  std::size_t written = 0;
  while (written < fits) {
    const ssize_t n = ::write(fd_, piece.data() + written, fits - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return fits == piece.size();
}

std::string redact_secret(std::string_view line, std::string_view token) {
  if (token.empty()) return std::string(line);
  return replace_all(line, token, redaction_text);
}

namespace {

// How many leading bytes of `bytes` can be decoded now: all but a trailing multi-byte
// sequence that the next bytes may still complete. Decoding the rest later gives the same
// text as decoding the whole line at once, since a lead byte ends any sequence before it.
std::size_t complete_prefix(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    std::size_t length = 1;
    if (byte >= 0xC2 && byte <= 0xDF) length = 2;
    else if (byte >= 0xE0 && byte <= 0xEF) length = 3;
    else if (byte >= 0xF0 && byte <= 0xF4) length = 4;
    return length > back ? size - back : size;
  }
  return size;
}

// One line of the game's output on its way to the log, held in bounded pieces: the bytes
// of a sequence cut by a read, the decoded text that may still begin a token, and the masked
// text waiting to be written. A line up to line_piece_bytes is written with one append; a
// longer one goes in pieces of that size (a line of the other pipe may then come between
// them). Once the log has no room for the rest of a line, the rest is dropped unread.
class LineAssembler {
 public:
  LineAssembler(SharedLogFile& log, std::string_view token) : log_(log), token_(token) {}

  // `bytes` up to and including the line feed when `line_ends`.
  void add(std::string_view bytes, bool line_ends) {
    if (!dropping_) {
      raw_.append(bytes);
      const std::size_t ready = line_ends ? raw_.size() : complete_prefix(raw_);
      text_.append(decode_utf8_lossy(std::string_view(raw_).substr(0, ready)));
      raw_.erase(0, ready);
      mask(line_ends);
      if (line_ends || masked_.size() >= line_piece_bytes) flush();
    }
    if (line_ends) {
      raw_.clear();
      text_.clear();
      masked_.clear();
      dropping_ = false;
    }
  }

  // End of input: what is left is the last line, without a line feed.
  void finish() {
    if (dropping_) return;
    text_.append(decode_utf8_lossy(raw_));
    raw_.clear();
    mask(true);
    flush();
  }

 private:
  // Moves the decoded text into masked_, keeping back a tail that may begin a token unless
  // the line is complete. Matches are found left to right without overlap, as redact_secret.
  void mask(bool complete) {
    if (token_.empty()) {
      masked_.append(text_);
      text_.clear();
      return;
    }
    std::size_t at = 0;
    for (std::size_t found = text_.find(token_); found != std::string::npos; found = text_.find(token_, at)) {
      masked_.append(text_, at, found - at).append(redaction_text);
      at = found + token_.size();
    }
    const std::size_t keep = complete ? 0 : std::min(text_.size() - at, token_.size() - 1);
    const std::size_t upto = text_.size() - keep;
    masked_.append(text_, at, upto - at);
    text_.erase(0, upto);
  }

  void flush() {
    if (masked_.empty()) return;
    if (!log_.append_piece(masked_)) dropping_ = true;
    masked_.clear();
  }

  SharedLogFile& log_;
  std::string_view token_;
  std::string raw_;
  std::string text_;
  std::string masked_;
  bool dropping_ = false;
};

}  // namespace

void pump_game_output(int pipe_fd, const std::shared_ptr<SharedLogFile>& log,
                      const std::shared_ptr<const std::string>& token) noexcept {
  try {
    LineAssembler line(*log, *token);
    char buffer[pump_read_buffer_bytes];
    for (;;) {
      const ssize_t n = ::read(pipe_fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      std::string_view chunk(buffer, static_cast<std::size_t>(n));
      while (!chunk.empty()) {
        const std::size_t feed = chunk.find('\n');
        const std::size_t length = feed == std::string_view::npos ? chunk.size() : feed + 1;
        line.add(chunk.substr(0, length), feed != std::string_view::npos);
        chunk.remove_prefix(length);
      }
    }
    line.finish();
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
