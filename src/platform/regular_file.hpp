#pragma once
// Reading a whole file the program keeps in its own folders, safely: the open never blocks
// (a named pipe or a device in the file's place is refused, not waited on), only a regular
// file is read, and never more than the caller's cap. Plain blocking calls on the caller's
// thread; thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <span>
#include <string>
#include <system_error>

namespace vesk::platform {

enum class ReadFailureKind {
  not_found,    // nothing at the path (or a folder on the way is missing)
  not_regular,  // a folder, pipe, device, socket, or a link where links are refused
  too_large,    // more bytes than the cap
  io_error,     // any other failure of the system: `error` says which
};

struct ReadFailure {
  ReadFailureKind kind = ReadFailureKind::io_error;
  // The system's code: set for io_error and not_found, and for a refused link (ELOOP).
  std::error_code error;

  // "No such file or directory (os error 2)" for the system's failures, else a short English
  // description of the kind. Callers with texts of their own map `kind` instead.
  [[nodiscard]] std::string text() const;
};

enum class FileLinks {
  follow,  // a symbolic link in the final place is followed to its target
  refuse,  // a symbolic link in the final place counts as not_regular
};

// A regular file open for reading (close-on-exec, non-blocking open), for callers that read
// it in pieces rather than whole. Move-only; one object is not for concurrent use.
class RegularFile {
 public:
  // Refuses anything but a regular file, and a file larger than `cap_bytes` by its size at
  // the open (a caller that streams must still bound what it reads).
  [[nodiscard]] static std::expected<RegularFile, ReadFailure> open(
      const std::filesystem::path& path, FileLinks links,
      std::uint64_t cap_bytes = std::numeric_limits<std::uint64_t>::max());

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  [[nodiscard]] std::uint64_t size_at_open() const { return size_; }
  // Up to buffer.size() bytes; 0 at the end of the file.
  [[nodiscard]] std::expected<std::size_t, ReadFailure> read_some(std::span<char> buffer) const;
  // The descriptor, now the caller's to close.
  [[nodiscard]] int release();

 private:
  RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// The whole file when it is a regular file of at most `cap_bytes` bytes.
[[nodiscard]] std::expected<std::string, ReadFailure> read_regular_file(const std::filesystem::path& path,
                                                                        std::uint64_t cap_bytes, FileLinks links);

}  // namespace vesk::platform
