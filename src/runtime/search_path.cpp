#include "runtime/search_path.hpp"

namespace vesk::runtime {

std::vector<std::string> split_search_path_windows(std::string_view value) {
  std::vector<std::string> entries;
  std::string current;
  bool quoted = false;
  for (const char c : value) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      entries.push_back(std::move(current));
      current.clear();
    } else {
      current.push_back(c);
    }
  }
  entries.push_back(std::move(current));
  return entries;
}

std::vector<std::string> split_search_path_posix(std::string_view value) {
  std::vector<std::string> entries;
  for (;;) {
    const auto end = value.find(':');
    entries.emplace_back(value.substr(0, end));
    if (end == std::string_view::npos) {
      return entries;
    }
    value.remove_prefix(end + 1);
  }
}

std::vector<std::string> split_search_path(std::string_view value) {
#ifdef _WIN32
  return split_search_path_windows(value);
#else
  return split_search_path_posix(value);
#endif
}

}  // namespace vesk::runtime
