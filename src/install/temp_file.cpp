#include "install/temp_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <vector>

#include "routines/error_text.hpp"

namespace vesk::install {
namespace {

constexpr int max_name_draws = 64;

std::string errno_text(int error) { return routines::io_error_text(std::error_code(error, std::system_category())); }

}  // namespace

std::expected<std::uint64_t, std::string> system_nanos_since_epoch() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  if (nanos < 0) {
    return std::unexpected(routines::clock_error_text());
  }
  return static_cast<std::uint64_t>(nanos);
}

std::expected<TempFile, std::string> TempFile::create(const std::filesystem::path& folder, std::string_view prefix,
                                                      const NanoClock& clock) {
  const auto pid = static_cast<long long>(::getpid());
  std::uint64_t previous = 0;
  bool drawn = false;
  for (int attempt = 0;; ++attempt) {
    auto nanos = clock();
    if (!nanos) {
      return std::unexpected(nanos.error());
    }
    // Never draw the same name twice in a row, even with a coarse clock.
    std::uint64_t stamp = *nanos;
    if (drawn && stamp <= previous) {
      stamp = previous + 1;
    }
    previous = stamp;
    drawn = true;
    auto path = folder / (std::string(prefix) + std::to_string(pid) + "-" + std::to_string(stamp));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      FileHandle file(fd);
      // Held until the descriptor closes; a file system without locks only loses the sweep.
      (void)::flock(file.get(), LOCK_EX | LOCK_NB);
      return TempFile(std::move(file), std::move(path));
    }
    const int error = errno;
    if (error != EEXIST || attempt + 1 >= max_name_draws) {
      return std::unexpected(errno_text(error));
    }
  }
}

void remove_stale_partial_files(const std::filesystem::path& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> candidates;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().native().starts_with(download_temp_prefix)) {
      candidates.push_back(it->path());
    }
  }
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto now_seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  for (const auto& path : candidates) {
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
      continue;
    }
    if (now_seconds - static_cast<std::int64_t>(opened.st_mtim.tv_sec) < stale_partial_min_age_seconds) {
      continue;
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;  // a live writer holds it
    }
    // Still the same file under that name, then gone while the lock is held.
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      ::unlink(path.c_str());
    }
  }
}

TempFile::~TempFile() {
  if (!path_.empty() && !committed_) {
    file_.reset();
    ::unlink(path_.c_str());
  }
}

std::expected<void, std::string> TempFile::write(std::span<const std::uint8_t> bytes) { return file_.write_all(bytes); }

std::expected<void, std::string> TempFile::sync() {
  if (::fsync(file_.get()) != 0) {
    return std::unexpected(errno_text(errno));
  }
  return {};
}

std::expected<void, std::string> TempFile::commit(const std::filesystem::path& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    return std::unexpected(errno_text(errno));
  }
  committed_ = true;
  file_.reset();
  return {};
}

}  // namespace vesk::install
