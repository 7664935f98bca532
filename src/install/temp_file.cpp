#include "install/temp_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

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
      return TempFile(FileHandle(fd), std::move(path));
    }
    const int error = errno;
    if (error != EEXIST || attempt + 1 >= max_name_draws) {
      return std::unexpected(errno_text(error));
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
