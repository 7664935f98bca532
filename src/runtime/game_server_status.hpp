#pragma once
// The gate that checks the maker's own game server through the Core API
// (GET /api/v1/game/server): online and running the expected Minecraft version. Its answer
// is the configured quick-play address. Runs synchronously on the caller's thread with
// the caller's client; keeps no state; thread-safe.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "routines/http_client.hpp"
#include "vesk/deployment.hpp"

namespace vesk::runtime {

inline constexpr std::string_view game_server_status_path = "/api/v1/game/server";

inline constexpr std::size_t server_status_body_limit = 65'536;
inline constexpr std::string_view invalid_game_server_address_text = "Neplatná adresa herního serveru.";
inline constexpr std::string_view server_status_unverifiable_text = "Stav serveru nelze ověřit.";
inline constexpr std::string_view game_server_offline_text = "Herní server není dostupný.";
inline constexpr std::string_view game_server_version_mismatch_text = "Herní server vyžaduje jinou verzi Minecraftu.";

// The address (`address`, unchanged and untrimmed) when the server reports "online" with
// exactly `minecraft_version`. `address` and `origin` default to the build settings.
[[nodiscard]] std::expected<std::string, std::string> check_game_server(
    const routines::HttpClient& client, std::string_view minecraft_version,
    std::string_view address = deployment::game_server_address, std::string_view origin = deployment::core_api_origin);

}  // namespace vesk::runtime
