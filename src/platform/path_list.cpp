#include "platform/path_list.hpp"

namespace vesk::platform {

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

}  // namespace vesk::platform
