#pragma once
// The gate that asks the Core API for the signed-in player's game session
// (POST /api/v1/player/minecraft) and returns the game credentials. Runs synchronously on
// the caller's thread with the caller's client (the play command's: no proxy, no redirects);
// keeps no state; thread-safe. The credentials and the token never reach a log or a text.

#include <expected>
#include <string>
#include <string_view>

#include "routines/http_client.hpp"
#include "runtime/game_credentials.hpp"
#include "vesk/deployment.hpp"

namespace vesk::runtime {

inline constexpr std::string_view game_session_path = "/api/v1/player/minecraft";
inline constexpr std::size_t game_session_body_limit = 65536;

inline constexpr std::string_view invalid_sign_in_text = "Vyžaduje se platná relace POLTARU.";
inline constexpr std::string_view core_api_unreachable_text = "Core API je nedostupné.";
inline constexpr std::string_view game_access_suspended_text = "Herní přístup je pozastaven.";
inline constexpr std::string_view renew_minecraft_auth_text = "Obnov ověření Minecraft účtu v Nastavení.";
inline constexpr std::string_view no_game_session_issued_text = "Core API nevydalo herní relaci.";
inline constexpr std::string_view game_session_unreadable_text = "Chybí platná herní relace.";
inline constexpr std::string_view invalid_game_session_answer_text = "Neplatná odpověď herní relace.";
inline constexpr std::string_view invalid_game_session_text = "Neplatná herní relace.";

// Exactly 64 hex digits of either case.
[[nodiscard]] bool is_game_session_token(std::string_view token);

// `origin` is the Core API origin setting (tests pass their loopback server's).
[[nodiscard]] std::expected<GameCredentials, std::string> request_game_session(
    const routines::HttpClient& client, std::string_view token, std::string_view origin = deployment::core_api_origin);

}  // namespace vesk::runtime
