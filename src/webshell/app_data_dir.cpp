#include <cstdlib>
#include <filesystem>
#include <string>

#include "webshell/app.hpp"

namespace vesk::webshell {

std::expected<std::filesystem::path, std::string> app_data_dir_for(std::string_view identifier) {
  if (identifier.empty() || identifier.find('/') != std::string_view::npos || identifier == "." ||
      identifier == "..")
    return std::unexpected("invalid application identifier");
  // XDG: a relative $XDG_DATA_HOME is to be ignored.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && data_home[0] == '/')
    return std::filesystem::path(data_home) / identifier;
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return std::unexpected("unknown path");
  return std::filesystem::path(home) / ".local" / "share" / identifier;
}

}  // namespace vesk::webshell
