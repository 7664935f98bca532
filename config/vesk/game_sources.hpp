#pragma once
// The public sources of the game and its tools, and the game versions this launcher installs: the
// same in every deployment, so each deployment's values include them from here.

#include <array>
#include <string_view>

namespace vesk::deployment {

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

// Game installation sources and pins (installer). Hosts are the public ones of the
// game publisher and the mod loader; digests of the approved files only the maker
// knows are PLACEHOLDERs until they are fixed together with those files.
inline constexpr std::string_view java_runtime_index_host = "piston-meta.mojang.com";
// Pins one revision of the publisher's Java runtime index ("/v1/products/java-runtime/{}/all.json").
inline constexpr std::string_view java_runtime_index_segment = "2ec0cc96c44e5a76b9c8b7c39df7210883d12871";
inline constexpr std::string_view version_metadata_host = "piston-meta.mojang.com";
inline constexpr std::string_view fabric_meta_host = "meta.fabricmc.net";
inline constexpr std::string_view asset_object_host = "resources.download.minecraft.net";
inline constexpr std::string_view pinned_minecraft_version = "26.3";
inline constexpr std::string_view pinned_fabric_loader_version = "0.20.1";

}  // namespace vesk::deployment
