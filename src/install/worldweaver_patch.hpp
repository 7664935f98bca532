#pragma once
// Marks the WorldWeaver mod's welcome screen as shown and switches off its update check in
// "config/wover/client.json" of a game folder. A config that already records the welcome
// screen is left alone; otherwise the file is rewritten with its keys sorted and two-space
// indentation, other members kept. Runs on the caller's thread; thread-safe (callers hold
// the runtime lock).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::install {

inline constexpr std::uint64_t max_worldweaver_config_bytes = 4194304;
inline constexpr std::string_view worldweaver_config_too_large_text = "Příliš velký soubor: config/wover/client.json";
inline constexpr std::string_view invalid_worldweaver_config_text = "Invalid WorldWeaver client config";
inline constexpr std::string_view invalid_worldweaver_section_text = "Invalid WorldWeaver client config section";

// Failures: safe_join's, the I/O texts, the JSON reader's text, the two texts above
// (nothing is written then).
[[nodiscard]] std::expected<void, std::string> patch_worldweaver_config(const std::filesystem::path& game_dir);

}  // namespace vesk::install
