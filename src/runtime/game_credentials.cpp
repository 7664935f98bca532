#include "runtime/game_credentials.hpp"

#include <algorithm>

#include "runtime/strict_record.hpp"

namespace vesk::runtime {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

template <typename Predicate>
bool text_rule(std::string_view text, std::size_t min, std::size_t max, Predicate allowed) {
  return text.size() >= min && text.size() <= max && std::ranges::all_of(text, allowed);
}

}  // namespace

std::expected<GameCredentials, json::JsonError> parse_game_credentials(std::string_view text) {
  GameCredentials out;
  const auto read = read_strict_record(
      text, "struct GameCredentials",
      {json::string_field("uuid", out.uuid), json::string_field("name", out.name),
       json::string_field("accessToken", out.access_token), json::string_field("xuid", out.xuid),
       json::string_field("clientId", out.client_id)});
  if (!read) {
    return std::unexpected(read.error());
  }
  return out;
}

bool game_credentials_valid(const GameCredentials& c) {
  return text_rule(c.uuid, 32, 32, is_hex) &&
         text_rule(c.name, 3, 16, [](char ch) { return is_alnum(ch) || ch == '_'; }) &&
         text_rule(c.access_token, 16, 8192,
                   [](char ch) { return is_alnum(ch) || ch == '-' || ch == '.' || ch == '_'; }) &&
         text_rule(c.xuid, 0, 20, is_digit) &&
         text_rule(c.client_id, 36, 36, [](char ch) { return is_hex(ch) || ch == '-'; });
}

}  // namespace vesk::runtime
