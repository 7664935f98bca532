#include "platform/path_list.hpp"

namespace vesk::platform {

std::expected<std::string, PathListError> join_path_list(std::span<const std::string> entries) {
  return join_path_list_posix(entries);
}

}  // namespace vesk::platform
