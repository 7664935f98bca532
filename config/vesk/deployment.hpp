#pragma once
// Deployment values compiled into the program. Nothing here is read from the
// environment at run time. Values only the maker knows are marked PLACEHOLDER.

#include <array>
#include <string_view>

namespace vesk::deployment {

// Origin of the Core API as the native side sees it. Empty means the local
// fallback "http://127.0.0.1:3000" (the stand-in Core API during development).
inline constexpr std::string_view core_api_origin = "";

// The only hosts downloads may come from (https, port 443, no credentials).
inline constexpr std::array<std::string_view, 14> download_hosts = {
    // code-hosting service: its site and its two release-asset hosts
    "github.com",
    "objects.githubusercontent.com",
    "release-assets.githubusercontent.com",
    // game publisher: version metadata, data, launcher metadata, launcher, libraries, asset objects
    "piston-meta.mojang.com",
    "piston-data.mojang.com",
    "launchermeta.mojang.com",
    "launcher.mojang.com",
    "libraries.minecraft.net",
    "resources.download.minecraft.net",
    // mod loader: metadata and maven
    "meta.fabricmc.net",
    "maven.fabricmc.net",
    // public maven repositories
    "repo1.maven.org",
    "repo.maven.apache.org",
    // Java distribution API
    "api.adoptium.net",
};

}  // namespace vesk::deployment
