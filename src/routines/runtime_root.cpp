#include "routines/runtime_root.hpp"

namespace vesk::routines {

std::expected<std::filesystem::path, std::string> runtime_root(
    const std::expected<std::filesystem::path, std::string>& app_data_dir) {
  if (!app_data_dir) return std::unexpected(app_data_dir.error());
  return *app_data_dir / std::filesystem::path(std::string(runtime_folder_name));
}

}  // namespace vesk::routines
