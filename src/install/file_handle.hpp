#pragma once
// An owned, close-on-exec file descriptor with the interrupted-call loops of plain
// reads and writes. Move-only; not shared between threads.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <utility>

namespace vesk::install {

class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Closes now; returns false when close reported an error (errno tells which).
  bool reset();

  // Up to buffer.size() bytes; 0 at the end of the file. Failure: the I/O error's text.
  [[nodiscard]] std::expected<std::size_t, std::string> read_some(std::span<std::uint8_t> buffer) const;
  // Every byte, across partial writes. Failure: the I/O error's text.
  [[nodiscard]] std::expected<void, std::string> write_all(std::span<const std::uint8_t> bytes) const;

 private:
  int fd_ = -1;
};

// The I/O error text of the current errno.
[[nodiscard]] std::string last_io_error_text();

}  // namespace vesk::install
