#pragma once
// Relative jar path of a Maven coordinate "group:artifact:version[:classifier]".
// Pure function, thread-safe.

#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vesk::install {

// "net.fabricmc:fabric-loader:0.20.1" -> "net/fabricmc/fabric-loader/0.20.1/fabric-loader-0.20.1.jar".
// Fails with "Neplatná Maven souřadnice.".
[[nodiscard]] std::expected<std::string, std::string> maven_path(std::string_view coordinate);

// A loader library's coordinate (its required "name", read in place) and its jar path.
struct MavenLibrary {
  std::string_view name;
  std::string path;
};
[[nodiscard]] std::expected<MavenLibrary, std::string> maven_library(const nlohmann::json& library);

}  // namespace vesk::install
