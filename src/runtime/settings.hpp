#pragma once
// The player's one stored setting: the game's maximum Java heap in MiB, kept in
// "settings.json" in the runtime root. Plain blocking calls on the caller's thread;
// safe to call from several threads (each save uses its own temporary file).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace vesk::runtime {

struct Settings {
  std::uint32_t ram_mb = 4096;
};

inline constexpr std::uint32_t default_ram_mb = 4096;
// A larger "settings.json" is not read and counts as invalid.
inline constexpr std::uint64_t max_settings_file_bytes = 1048576;

// 1024 to 32768 in steps of 512.
[[nodiscard]] bool is_usable_ram_mb(std::uint64_t ram_mb);

// The stricter range of the JVM test session and the Java probe: 1024 to 8192 in steps of 512.
[[nodiscard]] bool is_trial_ram_mb(std::uint32_t ram_mb);

// The stored value when the file holds a valid, usable record, else 4096. Never fails,
// never writes and never waits: a pipe or device in the file's place counts as no file.
[[nodiscard]] std::uint32_t load_ram_setting(const std::filesystem::path& root);

// The exact file text: "{\n  \"ramMb\": <value>\n}" with no final line feed.
[[nodiscard]] std::string settings_file_text(const Settings& settings);

// Replaces "settings.json" whole through a temporary file of this process and thread.
// The value is not validated here. Fails with the I/O error's display text.
[[nodiscard]] std::expected<void, std::string> write_settings_file(const std::filesystem::path& root,
                                                                   const Settings& settings);

// "settings-{pid}-ThreadId({n}).tmp" for the calling thread.
[[nodiscard]] std::string settings_temp_name();

}  // namespace vesk::runtime
