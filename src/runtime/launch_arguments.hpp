#pragma once
// The bootstrap argument channel: the game's arguments (the access token among them) travel
// over the child's standard input, never on a command line. Format: a 4-byte big-endian
// count (1 to 128), then per argument a 4-byte big-endian byte length (0 to 16384) and
// its UTF-8 bytes. Runs on the caller's thread; no state; thread-safe.

#include <cstddef>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vesk::runtime {

inline constexpr std::size_t max_game_arguments = 128;
inline constexpr std::size_t max_game_argument_bytes = 16384;
inline constexpr std::string_view invalid_game_arguments_text = "Invalid game arguments.";

// Takes ownership of `fd` and closes it in every case. The list is checked before a byte
// is written (invalid_game_arguments_text); a write failure gives its I/O error text.
[[nodiscard]] std::expected<void, std::string> write_launch_arguments(int fd, std::span<const std::string> arguments);

// The channel's bytes for `arguments` (unchecked), as the routine above writes them.
[[nodiscard]] std::string encode_launch_arguments(std::span<const std::string> arguments);

}  // namespace vesk::runtime
