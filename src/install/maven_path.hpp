#pragma once
// Relative jar path of a Maven coordinate "group:artifact:version[:classifier]".
// Pure function, thread-safe.

#include <expected>
#include <string>
#include <string_view>

namespace vesk::install {

// "net.fabricmc:fabric-loader:0.20.1" -> "net/fabricmc/fabric-loader/0.20.1/fabric-loader-0.20.1.jar".
// Fails with "Neplatná Maven souřadnice.".
[[nodiscard]] std::expected<std::string, std::string> maven_path(std::string_view coordinate);

}  // namespace vesk::install
