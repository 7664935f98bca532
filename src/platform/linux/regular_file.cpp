#include "platform/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "common/os_error_text.hpp"

namespace vesk::platform {
namespace {

constexpr std::size_t read_piece_bytes = 65536;

ReadFailure system_failure(int code) {
  const bool missing = code == ENOENT || code == ENOTDIR;
  return ReadFailure{missing ? ReadFailureKind::not_found : ReadFailureKind::io_error,
                     std::error_code(code, std::system_category())};
}

}  // namespace

std::string ReadFailure::text() const {
  if (error) return os_error_text(error);
  switch (kind) {
    case ReadFailureKind::not_found:
    case ReadFailureKind::io_error: return "I/O error";
    case ReadFailureKind::not_regular: return "Not a regular file";
    case ReadFailureKind::too_large: return "File too large";
  }
  return "I/O error";
}

std::expected<RegularFile, ReadFailure> RegularFile::open(const std::filesystem::path& path, FileLinks links,
                                                          std::uint64_t cap_bytes) {
  // O_NONBLOCK: opening a named pipe with no writer would otherwise wait for one for good.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (links == FileLinks::refuse) flags |= O_NOFOLLOW;
  int fd = -1;
  do {
    fd = ::open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // O_NOFOLLOW reports a link in the final place as ELOOP; the text stays the system's.
    if (errno == ELOOP && links == FileLinks::refuse) {
      return std::unexpected(ReadFailure{ReadFailureKind::not_regular, std::error_code(ELOOP, std::system_category())});
    }
    return std::unexpected(system_failure(errno));
  }
  RegularFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return std::unexpected(system_failure(errno));
  if (!S_ISREG(info.st_mode)) return std::unexpected(ReadFailure{ReadFailureKind::not_regular, {}});
  file.size_ = static_cast<std::uint64_t>(info.st_size);
  if (file.size_ > cap_bytes) return std::unexpected(ReadFailure{ReadFailureKind::too_large, {}});
  return file;
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, ReadFailure> RegularFile::read_some(std::span<char> buffer) const {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::unexpected(system_failure(errno));
  }
}

int RegularFile::release() { return std::exchange(fd_, -1); }

std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path, std::uint64_t cap_bytes,
                                                          FileLinks links) {
  auto opened = RegularFile::open(path, links, cap_bytes);
  if (!opened) return std::unexpected(opened.error());
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(opened->size_at_open()));
  char piece[read_piece_bytes];
  // Reads on to the end even past the size fstat gave (the file may grow meanwhile); one byte
  // past the cap tells an over-cap file from one of exactly the cap.
  for (;;) {
    const std::uint64_t room = cap_bytes - std::min<std::uint64_t>(cap_bytes, bytes.size());
    const std::size_t want = room >= sizeof piece ? sizeof piece : static_cast<std::size_t>(room) + 1;
    const auto n = opened->read_some(std::span(piece, want));
    if (!n) return std::unexpected(n.error());
    if (*n == 0) break;
    if (*n > room) return std::unexpected(ReadFailure{ReadFailureKind::too_large, {}});
    bytes.append(piece, *n);
  }
  return bytes;
}

}  // namespace vesk::platform
