#pragma once
// Splitting a PATH-style variable into its entries by the platform's rule. Pure functions,
// thread-safe.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::runtime {

// Windows rule: entries separated by ';'; a stretch between double quotes may hold ';';
// the quotes themselves are dropped.
[[nodiscard]] std::vector<std::string> split_search_path_windows(std::string_view value);
// POSIX rule: entries separated by ':'.
[[nodiscard]] std::vector<std::string> split_search_path_posix(std::string_view value);
// The rule of the platform this program runs on.
[[nodiscard]] std::vector<std::string> split_search_path(std::string_view value);

}  // namespace vesk::runtime
