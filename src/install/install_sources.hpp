#pragma once
// Where the installers fetch from and which digests identify the approved files.
// Defaults are the build settings; tests pass their fixture's values. Plain values,
// thread-safe to share once built.

#include <string>

#include "platform/game_platform.hpp"

namespace vesk::install {

struct GamePins {
  std::string version_document_sha1;            // also the download path segment (second pin)
  std::string alternate_version_document_sha1;  // the other approved copy (first pin)
  std::string fabric_profile_sha256;            // canonical profile text
  std::string fabric_loader_library_sha256;     // net.fabricmc:fabric-loader:0.20.1
};

struct InstallSources {
  std::string java_index_host;
  std::string java_index_segment;  // 40 hex digits, one revision of the runtime index
  std::string version_metadata_host;
  std::string fabric_meta_host;
  std::string asset_host;
  GamePins pins;
  // Whose Java runtime and native libraries are installed: this build's system.
  platform::GamePlatform game_platform = platform::game_platform();

  [[nodiscard]] std::string java_index_url() const;
  [[nodiscard]] std::string version_document_url() const;
  [[nodiscard]] std::string fabric_profile_url() const;
  // "https://{asset host}/{first two}/{hash}".
  [[nodiscard]] std::string asset_url(const std::string& hash) const;
};

[[nodiscard]] InstallSources default_install_sources();

// Fixed versions of the approved game.
inline constexpr const char* game_version = "26.3";
inline constexpr const char* loader_version = "0.20.1";
inline constexpr const char* loader_profile_id = "fabric-loader-0.20.1-26.3";
inline constexpr const char* pinned_loader_library = "net.fabricmc:fabric-loader:0.20.1";

}  // namespace vesk::install
