#include <filesystem>
#include <string>

#include "platform/app_data.hpp"
#include "webshell/app.hpp"

namespace vesk::webshell {

std::expected<std::filesystem::path, std::string> app_data_dir_for(std::string_view identifier) {
  return platform::app_data_dir(identifier);
}

}  // namespace vesk::webshell
