#include "install/file_handle.hpp"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "routines/error_text.hpp"

namespace vesk::install {

std::string last_io_error_text() { return routines::io_error_text(std::error_code(errno, std::system_category())); }

bool FileHandle::reset() {
  if (fd_ < 0) {
    return true;
  }
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0;
}

std::expected<std::size_t, std::string> FileHandle::read_some(std::span<std::uint8_t> buffer) const {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
    if (n >= 0) {
      return static_cast<std::size_t>(n);
    }
    if (errno != EINTR) {
      return std::unexpected(last_io_error_text());
    }
  }
}

std::expected<void, std::string> FileHandle::write_all(std::span<const std::uint8_t> bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(last_io_error_text());
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace vesk::install
