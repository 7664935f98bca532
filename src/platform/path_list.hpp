#pragma once
// Search-path lists (a Java classpath, PATH): entries split and joined by the platform's
// rule. Pure functions, thread-safe.

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::platform {

// The two ways of writing a list.
enum class PathListRule {
  windows,  // ';' between entries, double quotes group
  posix,    // ':' between entries
};

// The character between entries: ';' or ':'.
[[nodiscard]] char path_list_separator(PathListRule rule);

// Why a list cannot be written: an entry holds a character the rule cannot express.
struct PathListError {
  char offending = '\0';  // '"' on Windows, ':' on POSIX systems
};

// Windows rule: ';' between entries; an entry holding ';' is written inside double
// quotes; an entry holding a double quote cannot be written.
[[nodiscard]] std::expected<std::string, PathListError> join_path_list_windows(std::span<const std::string> entries);

// POSIX rule: ':' between entries; an entry holding ':' cannot be written.
[[nodiscard]] std::expected<std::string, PathListError> join_path_list_posix(std::span<const std::string> entries);

// The given rule.
[[nodiscard]] std::expected<std::string, PathListError> join_path_list(PathListRule rule,
                                                                       std::span<const std::string> entries);

// Windows rule: entries separated by ';'; a stretch between double quotes may hold ';';
// the quotes themselves are dropped.
[[nodiscard]] std::vector<std::string> split_path_list_windows(std::string_view value);
// POSIX rule: entries separated by ':'.
[[nodiscard]] std::vector<std::string> split_path_list_posix(std::string_view value);
// The given rule.
[[nodiscard]] std::vector<std::string> split_path_list(PathListRule rule, std::string_view value);

}  // namespace vesk::platform
