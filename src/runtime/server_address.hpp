#pragma once
// The quick-play address of a game server: "host:port" after a check of the host's
// characters and the port. Pure function, thread-safe.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace vesk::runtime {

inline constexpr std::string_view invalid_server_address_text = "Invalid server address";

// Host shorter than 254 characters, holding a '.', of ASCII letters, digits, '-' and '.';
// port not 0. Nothing else about the host is checked.
[[nodiscard]] std::expected<std::string, std::string> server_address(std::string_view host, std::uint16_t port);

}  // namespace vesk::runtime
