#include "install/maven_path.hpp"

#include <vector>

#include "routines/json_fields.hpp"

namespace vesk::install {
namespace {

bool is_coordinate_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '.' || c == '_';
}

bool is_valid_part(std::string_view part) {
  if (part.empty() || part == "." || part == "..") {
    return false;
  }
  for (const char c : part) {
    if (!is_coordinate_char(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::expected<std::string, std::string> maven_path(std::string_view coordinate) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto colon = coordinate.find(':', start);
    parts.push_back(coordinate.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
    if (colon == std::string_view::npos) {
      break;
    }
    start = colon + 1;
  }
  if (parts.size() != 3 && parts.size() != 4) {
    return std::unexpected(std::string("Neplatná Maven souřadnice."));
  }
  for (const auto part : parts) {
    if (!is_valid_part(part)) {
      return std::unexpected(std::string("Neplatná Maven souřadnice."));
    }
  }
  std::string group(parts[0]);
  for (char& c : group) {
    if (c == '.') {
      c = '/';
    }
  }
  std::string path = group;
  path.append("/").append(parts[1]).append("/").append(parts[2]).append("/");
  path.append(parts[1]).append("-").append(parts[2]);
  if (parts.size() == 4) {
    path.append("-").append(parts[3]);
  }
  path += ".jar";
  return path;
}

std::expected<MavenLibrary, std::string> maven_library(const nlohmann::json& library) {
  const auto name = routines::required_str(library, "name");
  if (!name) {
    return std::unexpected(name.error());
  }
  auto path = maven_path(*name);
  if (!path) {
    return std::unexpected(path.error());
  }
  return MavenLibrary{.name = *name, .path = std::move(*path)};
}

}  // namespace vesk::install
