#include "platform/path_list.hpp"

namespace vesk::platform {

std::expected<std::string, PathListError> join_path_list(std::span<const std::string> entries) {
  return join_path_list_posix(entries);
}

std::vector<std::string> split_path_list(std::string_view value) { return split_path_list_posix(value); }

}  // namespace vesk::platform
