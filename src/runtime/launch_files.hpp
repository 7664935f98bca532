#pragma once
// Small file steps shared by the launch preparations: time-stamped names, new folders and
// new files, each failing with the I/O error text. Blocking; thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace vesk::runtime {

// The I/O error text of a failed system call's errno value.
[[nodiscard]] std::unexpected<std::string> errno_failure(int error_number);

// Nanoseconds since the Unix epoch as decimal text; clock_error_text before the epoch.
[[nodiscard]] std::expected<std::string, std::string> epoch_nanoseconds_text();

// One folder level; an existing folder is an error.
[[nodiscard]] std::expected<void, std::string> create_new_folder(const std::filesystem::path& folder);

// A new file (fails when it exists) open for writing, close-on-exec; `append` adds O_APPEND.
[[nodiscard]] std::expected<int, std::string> create_new_file(const std::filesystem::path& file, bool append = false);

// Writes all of `bytes` and closes `fd` in every case.
[[nodiscard]] std::expected<void, std::string> write_and_close(int fd, std::span<const std::uint8_t> bytes);

}  // namespace vesk::runtime
