#pragma once
// The player's game session as the Core API issues it: the values the game's launch
// arguments need. The access token is a secret: nothing here writes any field to a log,
// a file or a message (no stream operator on purpose). Plain value; pure functions,
// thread-safe.

#include <expected>
#include <string>
#include <string_view>

#include "common/json_error.hpp"

namespace vesk::runtime {

struct GameCredentials {
  std::string uuid;          // 32 hex digits
  std::string name;          // 3-16 of A-Z a-z 0-9 _
  std::string access_token;  // JSON "accessToken": 16-8192 of A-Z a-z 0-9 - . _
  std::string xuid;          // 0-20 digits
  std::string client_id;     // JSON "clientId": 36 of hex digits and '-'
};

// One JSON object with the five string members (others ignored) or an array of the five
// strings, then only whitespace; a key repeated anywhere is refused. Failure: the reader's error.
[[nodiscard]] std::expected<GameCredentials, json::JsonError> parse_game_credentials(std::string_view text);

// Every field within its rule (checked in field order).
[[nodiscard]] bool game_credentials_valid(const GameCredentials& credentials);

}  // namespace vesk::runtime
