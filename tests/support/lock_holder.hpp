#pragma once
// A forked child process that holds an exclusive flock on one file, for tests of a lock held by
// another process. Not thread-safe: use it from the test's own thread.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>

namespace vesk::testing {

class LockHolder {
 public:
  // Answers once the child holds the lock (the file is created when missing).
  [[nodiscard]] static std::expected<LockHolder, std::string> start(const std::filesystem::path& path);

  LockHolder(LockHolder&& other) noexcept;
  LockHolder& operator=(LockHolder&&) = delete;
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  ~LockHolder();

  // Lets the child end and waits for it, so the lock is free afterwards; false when it could not be
  // waited for.
  [[nodiscard]] bool release();

 private:
  LockHolder(pid_t child, int ready_fd, int release_fd) : child_(child), ready_fd_(ready_fd), release_fd_(release_fd) {}

  pid_t child_ = -1;
  int ready_fd_ = -1;    // our end of the child's "lock taken" answer
  int release_fd_ = -1;  // closing it lets the child end
};

}  // namespace vesk::testing
