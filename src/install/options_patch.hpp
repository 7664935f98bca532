#pragma once
// Turns off the game's accessibility onboarding screen in "options.txt" of a game folder:
// the line "onboardAccessibility:true" becomes "onboardAccessibility:false" with its own
// line end; every other byte stays. A missing file is created with that one line.
// Runs on the caller's thread; thread-safe (callers hold the runtime lock).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::install {

// The game writes a few KiB; far more is not its options file.
inline constexpr std::uint64_t max_options_txt_bytes = 4194304;
inline constexpr std::string_view options_txt_too_large_text = "Příliš velký soubor: options.txt";

// The file's text with the onboarding line switched off (pure; exposed for tests).
[[nodiscard]] std::string switch_off_accessibility_onboarding(std::string_view text);

// Writes only when something changed. Failures: safe_join's, the I/O texts.
[[nodiscard]] std::expected<void, std::string> patch_options_txt(const std::filesystem::path& game_dir);

}  // namespace vesk::install
