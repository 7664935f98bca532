#include "support/lock_holder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

namespace vesk::testing {

std::expected<LockHolder, std::string> LockHolder::start(const std::filesystem::path& path) {
  int ready[2];
  int release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe failed"));
  if (::pipe2(release, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return std::unexpected(std::string("pipe failed"));
  }
  const std::string file = path.string();
  const pid_t child = ::fork();
  if (child < 0) return std::unexpected(std::string("fork failed"));
  if (child == 0) {
    // Only plain system calls in the forked child. Its copies of our pipe ends must go, or the
    // parent's reads would never see the end of the pipe.
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const char status = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
    (void)!::write(ready[1], &status, 1);
    char ignored = 0;
    (void)!::read(release[0], &ignored, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  LockHolder holder(child, ready[0], release[1]);
  char status = 0;
  if (::read(ready[0], &status, 1) != 1) return std::unexpected(std::string("the child gave no answer"));
  if (status != 'y') return std::unexpected(std::string("the child could not take the lock"));
  return holder;
}

LockHolder::LockHolder(LockHolder&& other) noexcept
    : child_(std::exchange(other.child_, -1)),
      ready_fd_(std::exchange(other.ready_fd_, -1)),
      release_fd_(std::exchange(other.release_fd_, -1)) {}

LockHolder::~LockHolder() { (void)release(); }

bool LockHolder::release() {
  if (child_ < 0) return false;
  ::close(release_fd_);
  int wait_status = 0;
  const bool reaped = ::waitpid(child_, &wait_status, 0) == child_;
  ::close(ready_fd_);
  child_ = ready_fd_ = release_fd_ = -1;
  return reaped;
}

}  // namespace vesk::testing
