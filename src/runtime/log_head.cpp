#include "runtime/log_head.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "common/utf8.hpp"
#include "routines/error_text.hpp"
#include "runtime/launch_files.hpp"

namespace vesk::runtime {

std::expected<std::string, std::string> read_log_head(const std::filesystem::path& file, std::string_view cut_suffix) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno_failure(errno);
  struct stat info {};
  const bool stat_read = ::fstat(fd, &info) == 0;
  if (!stat_read || !S_ISREG(info.st_mode)) {
    const int error = stat_read ? EINVAL : errno;  // anything but a regular file is refused
    ::close(fd);
    return errno_failure(error);
  }
  std::string bytes(log_head_limit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return errno_failure(error);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const bool cut = got > log_head_limit;
  bytes.resize(cut ? log_head_limit : got);
  std::string text = decode_utf8_lossy(bytes);
  if (cut) text += cut_suffix;
  return text;
}

}  // namespace vesk::runtime
