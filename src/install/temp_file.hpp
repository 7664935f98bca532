#pragma once
// A temporary file created new in the target's folder and either renamed onto the
// target (commit) or deleted when dropped. Names: "{prefix}{pid}-{nanoseconds}"; a name
// that already exists draws a new one. The file holds an exclusive lock (flock) on itself
// while it is open, so that a sweep of stale partial files can tell a live writer's file
// from one a killed process left. Move-only; used by one thread at a time.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "install/file_handle.hpp"

namespace vesk::install {

inline constexpr std::string_view download_temp_prefix = ".poltaru-part-";
inline constexpr std::string_view metadata_temp_prefix = ".poltaru-meta-";

// Nanoseconds since the Unix epoch, or the clock's error text.
using NanoClock = std::function<std::expected<std::uint64_t, std::string>()>;
[[nodiscard]] std::expected<std::uint64_t, std::string> system_nanos_since_epoch();

// Removes the download partial files (download_temp_prefix) in a folder that nobody is
// writing: regular files whose lock can be taken and that are not brand new (the moment
// between a writer creating its file and locking it). Best effort: what cannot be looked
// at or removed stays. Thread-safe.
void remove_stale_partial_files(const std::filesystem::path& folder);

// How old an unlocked partial file must be before a sweep removes it.
inline constexpr std::int64_t stale_partial_min_age_seconds = 10;

class TempFile {
 public:
  [[nodiscard]] static std::expected<TempFile, std::string> create(const std::filesystem::path& folder,
                                                                   std::string_view prefix,
                                                                   const NanoClock& clock = system_nanos_since_epoch);
  TempFile(TempFile&& other) noexcept
      : file_(std::move(other.file_)), path_(std::exchange(other.path_, {})), committed_(other.committed_) {}
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  [[nodiscard]] std::expected<void, std::string> write(std::span<const std::uint8_t> bytes);
  [[nodiscard]] std::expected<void, std::string> sync();
  // Renames onto the target (replacing it); afterwards the destructor leaves it be.
  [[nodiscard]] std::expected<void, std::string> commit(const std::filesystem::path& target);

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  TempFile(FileHandle file, std::filesystem::path path) : file_(std::move(file)), path_(std::move(path)) {}

  FileHandle file_;
  std::filesystem::path path_;
  bool committed_ = false;
};

}  // namespace vesk::install
