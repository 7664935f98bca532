#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include <utility>

namespace vesk::platform {

std::expected<FileLock, std::error_code> FileLock::open(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
  return FileLock(fd);
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), locked_(std::exchange(other.locked_, false)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    locked_ = std::exchange(other.locked_, false);
  }
  return *this;
}

FileLock::~FileLock() { close(); }

std::expected<void, std::error_code> FileLock::try_lock_exclusive() {
  if (fd_ < 0) return std::unexpected(std::make_error_code(std::errc::bad_file_descriptor));
  // flock, not fcntl: fcntl locks belong to the process and never conflict inside it, while a
  // flock belongs to the open file description, so a second descriptor here is refused too.
  int result = -1;
  do {
    result = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  locked_ = true;
  return {};
}

void FileLock::close() {
  if (fd_ >= 0) {
    // Closing the last descriptor of the description releases the flock; no explicit unlock.
    ::close(fd_);
    fd_ = -1;
  }
  locked_ = false;
}

}  // namespace vesk::platform
