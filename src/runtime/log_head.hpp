#pragma once
// What the interface sees of a Java child's log: its head, never its tail. Reads through
// its own descriptor; thread-safe.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::runtime {

inline constexpr std::size_t log_head_limit = 16384;

// Reads at most log_head_limit + 1 bytes of `file`, which must be a regular file (a
// symbolic link or a folder is refused). The first log_head_limit bytes come back as text
// (invalid UTF-8 and a cut character as U+FFFD), followed by `cut_suffix` when the file
// is longer. Failure: the I/O error text.
[[nodiscard]] std::expected<std::string, std::string> read_log_head(const std::filesystem::path& file,
                                                                    std::string_view cut_suffix);

}  // namespace vesk::runtime
