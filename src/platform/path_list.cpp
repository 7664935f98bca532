#include "platform/path_list.hpp"

#include <utility>

namespace vesk::platform {

char path_list_separator(PathListRule rule) { return rule == PathListRule::windows ? ';' : ':'; }

std::expected<std::string, PathListError> join_path_list(PathListRule rule, std::span<const std::string> entries) {
  return rule == PathListRule::windows ? join_path_list_windows(entries) : join_path_list_posix(entries);
}

std::vector<std::string> split_path_list(PathListRule rule, std::string_view value) {
  return rule == PathListRule::windows ? split_path_list_windows(value) : split_path_list_posix(value);
}

std::expected<std::string, PathListError> join_path_list_windows(std::span<const std::string> entries) {
  std::string joined;
  bool first = true;
  for (const auto& entry : entries) {
    if (entry.find('"') != std::string::npos) {
      return std::unexpected(PathListError{'"'});
    }
    if (!first) {
      joined += ';';
    }
    first = false;
    if (entry.find(';') != std::string::npos) {
      joined += '"';
      joined += entry;
      joined += '"';
    } else {
      joined += entry;
    }
  }
  return joined;
}

std::expected<std::string, PathListError> join_path_list_posix(std::span<const std::string> entries) {
  std::string joined;
  bool first = true;
  for (const auto& entry : entries) {
    if (entry.find(':') != std::string::npos) {
      return std::unexpected(PathListError{':'});
    }
    if (!first) {
      joined += ':';
    }
    first = false;
    joined += entry;
  }
  return joined;
}

std::vector<std::string> split_path_list_windows(std::string_view value) {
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

std::vector<std::string> split_path_list_posix(std::string_view value) {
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

}  // namespace vesk::platform
