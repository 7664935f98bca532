#pragma once
// Installs the pinned game version (and, when asked, the pinned Fabric loader profile)
// into a game folder: the version document fetched by its pinned digest, the loader
// profile by its canonical-text pin, then the client jar, libraries, asset index,
// logging configuration and de-duplicated asset objects through the parallel driver.
// Runs on the caller's thread; thread-safe, takes no lock itself.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/download_file.hpp"
#include "install/download_item.hpp"
#include "install/install_sources.hpp"
#include "routines/http_client.hpp"

namespace vesk::install {

[[nodiscard]] std::expected<void, std::string> install_minecraft_fabric(
    const routines::HttpClient& client, const std::filesystem::path& game_dir, bool with_fabric,
    const InstallSources& sources = default_install_sources(), const DownloadLimits& limits = {});

// One item per (hash, size), in the map's order, fetched from the asset host.
[[nodiscard]] std::vector<DownloadItem> asset_download_items(const std::map<std::string, std::uint64_t>& assets,
                                                             const InstallSources& sources = default_install_sources());

}  // namespace vesk::install
