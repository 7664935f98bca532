#include "runtime/launch_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "install/temp_file.hpp"
#include "routines/error_text.hpp"

namespace vesk::runtime {

std::unexpected<std::string> errno_failure(int error_number) {
  return std::unexpected(routines::io_error_text(std::error_code(error_number, std::system_category())));
}

std::expected<std::string, std::string> epoch_nanoseconds_text() {
  const auto nanoseconds = install::system_nanos_since_epoch();
  if (!nanoseconds) return std::unexpected(nanoseconds.error());
  return std::to_string(*nanoseconds);
}

std::expected<void, std::string> create_new_folder(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0755) != 0) return errno_failure(errno);
  return {};
}

std::expected<int, std::string> create_new_file(const std::filesystem::path& file, bool append) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | (append ? O_APPEND : 0);
  const int fd = ::open(file.c_str(), flags, 0644);
  if (fd < 0) return errno_failure(errno);
  return fd;
}

std::expected<void, std::string> write_and_close(int fd, std::span<const std::uint8_t> bytes) {
  std::expected<void, std::string> result;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = errno_failure(errno);
      break;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && result) result = errno_failure(errno);
  return result;
}

}  // namespace vesk::runtime
