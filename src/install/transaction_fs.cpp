#include "install/transaction_fs.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "install/file_step_hook.hpp"
#include "routines/error_text.hpp"

namespace vesk::install {
namespace {

std::unexpected<std::string> errno_failure(int error) {
  return std::unexpected(routines::io_error_text(std::error_code(error, std::system_category())));
}

}  // namespace

bool path_exists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::expected<void, std::string> create_folder(const std::filesystem::path& path) {
  file_step("create folder");
  if (::mkdir(path.c_str(), 0755) != 0) {
    return errno_failure(errno);
  }
  return {};
}

std::expected<void, std::string> create_folders(const std::filesystem::path& path) {
  file_step("create folders");
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  return {};
}

std::expected<void, std::string> rename_folder(const std::filesystem::path& from, const std::filesystem::path& to) {
  file_step("rename folder");
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return {};
  }
  const int error = errno;
  if (error != EINVAL && error != ENOSYS) {
    return errno_failure(error);
  }
  // A file system without the no-replace flag: refuse an existing target ourselves.
  struct stat info {};
  if (::lstat(to.c_str(), &info) == 0) {
    return errno_failure(EEXIST);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return errno_failure(errno);
  }
  return {};
}

std::expected<void, std::string> rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  file_step("rename file");
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return errno_failure(errno);
  }
  return {};
}

std::expected<void, std::string> remove_file(const std::filesystem::path& path) {
  file_step("remove file");
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return errno_failure(errno);
  }
  return {};
}

std::expected<void, std::string> remove_tree(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return {};
    }
    return errno_failure(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    return remove_file(path);
  }
  std::vector<std::filesystem::path> children;
  std::error_code error;
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    children.push_back(it->path());
  }
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  for (const auto& child : children) {
    if (auto removed = remove_tree(child); !removed) {
      return removed;
    }
  }
  file_step("remove folder");
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) {
    return errno_failure(errno);
  }
  return {};
}

}  // namespace vesk::install
