#pragma once
// An exclusive, non-blocking lock on a whole file, owned by one open close-on-exec descriptor.
// The lock conflicts with every other descriptor of the file, in this process and in others,
// and ends when the descriptor is closed. Move-only; one object is not for concurrent use.

#include <expected>
#include <filesystem>
#include <system_error>

namespace vesk::platform {

class FileLock {
 public:
  // Opens `path` for reading and writing, creating it (0644) when missing and never
  // truncating it. The folder must exist.
  [[nodiscard]] static std::expected<FileLock, std::error_code> open(const std::filesystem::path& path);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Takes the exclusive lock at once or fails (EWOULDBLOCK when another descriptor holds it).
  [[nodiscard]] std::expected<void, std::error_code> try_lock_exclusive();
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  [[nodiscard]] bool locked() const { return locked_; }
  [[nodiscard]] int native_handle() const { return fd_; }
  void close();  // ends the lock; safe to call twice

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace vesk::platform
