#pragma once
// Installs the game publisher's Java 25 runtime for the system of the sources' game
// platform below a root, file by file from the runtime index and the build's manifest. Runs on the caller's
// thread (the downloads use the parallel driver); thread-safe, takes no lock itself.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/download_file.hpp"
#include "install/install_sources.hpp"
#include "platform/game_platform.hpp"
#include "routines/http_client.hpp"

namespace vesk::install {

inline constexpr std::size_t max_java_manifest_entries = 2000;
inline constexpr std::uint64_t max_java_distribution_bytes = 536870912;

// The Java home: root + "java/{manifest sha1}".
[[nodiscard]] std::expected<std::filesystem::path, std::string> install_java_runtime(
    const routines::HttpClient& client, const std::filesystem::path& root,
    const InstallSources& sources = default_install_sources(), const DownloadLimits& limits = {});

// A licence link "{licence folder}{module}/{file}" -> "../{other}/{file}" (the record's
// licence folder) resolves to the same file in the other module's folder; any other link
// is refused.
[[nodiscard]] std::expected<std::string, std::string> resolve_java_licence_link(
    const platform::GamePlatform& game_platform, std::string_view name, std::string_view target);

}  // namespace vesk::install
