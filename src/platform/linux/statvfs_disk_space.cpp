#include <sys/statvfs.h>

#include <cerrno>
#include <limits>

#include "platform/disk_space.hpp"

namespace vesk::platform {

std::expected<std::uint64_t, std::error_code> available_disk_bytes(const std::filesystem::path& folder) {
  struct statvfs info {};
  int result = 0;
  do {
    result = ::statvfs(folder.c_str(), &info);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return std::unexpected(std::error_code(errno, std::system_category()));
  // f_bavail counts the blocks an unprivileged caller may use, in units of f_frsize.
  std::uint64_t bytes = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(info.f_bavail), static_cast<std::uint64_t>(info.f_frsize),
                             &bytes))
    return std::numeric_limits<std::uint64_t>::max();
  return bytes;
}

}  // namespace vesk::platform
