#pragma once
// Which game version the runtime status may call installed below a pack root: the test release
// profile and, when its receipt's pack lies intact, that pack's version. Only reads; never fails;
// thread-safe.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "install/pack_policy.hpp"

namespace vesk::install {

inline constexpr std::string_view test_release_profile_rel = "installed-release.json";
inline constexpr std::string_view test_release_id = "test-1.21.1-fabric-0.16.14";

// The release id when "installed-release.json" names it and the 1.21.1 client jar and the Java
// binary of the test release are files; none otherwise.
[[nodiscard]] std::optional<std::string> installed_test_release(const std::filesystem::path& pack_root);

// None without the test release; the receipt's pack version when its files are all verified in
// "game/mods"; the release id otherwise.
[[nodiscard]] std::optional<std::string> installed_pack_version(const std::filesystem::path& pack_root,
                                                                const PackPolicy& policy = {});

}  // namespace vesk::install
