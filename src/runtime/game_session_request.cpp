#include "runtime/game_session_request.hpp"

#include <algorithm>

#include "routines/core_api_url.hpp"

namespace vesk::runtime {
namespace {

bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string refused_status_text(std::uint16_t status) {
  if (status == 403) {
    return std::string(game_access_suspended_text);
  }
  if (status == 409) {
    return std::string(renew_minecraft_auth_text);
  }
  return std::string(no_game_session_issued_text);
}

// What a failed exchange means to the player: our own stop texts pass through, a failure
// after the head is an unreadable body, anything earlier means no answer.
std::string exchange_failure_text(const routines::HttpError& error) {
  switch (error.kind) {
    case routines::HttpErrorKind::stopped: return error.stopped_text;
    case routines::HttpErrorKind::body:
    case routines::HttpErrorKind::decode: return std::string(game_session_unreadable_text);
    default: return std::string(core_api_unreachable_text);
  }
}

}  // namespace

bool is_game_session_token(std::string_view token) { return token.size() == 64 && std::ranges::all_of(token, is_hex); }

std::expected<GameCredentials, std::string> request_game_session(const routines::HttpClient& client,
                                                                 std::string_view token, std::string_view origin) {
  if (!is_game_session_token(token)) {
    return std::unexpected(std::string(invalid_sign_in_text));
  }
  auto url = routines::core_api_url(game_session_path, origin);
  if (!url) {
    return std::unexpected(std::move(url.error()));
  }
  routines::HttpRequest request{
      .method = "POST",
      .url = std::move(*url),
      .headers = {{"Authorization", "Bearer " + std::string(token)}, {"Content-Type", "application/json"}},
      .body = std::string(R"({"action":"launch"})"),
  };
  const routines::HeadHandler refuse_status =
      [](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status < 200 || head.status > 299) {
      return std::unexpected(refused_status_text(head.status));
    }
    return {};
  };
  std::string body;
  const auto sent = client.send(
      request, refuse_status,
      routines::limited_sink(body, game_session_body_limit, std::string(invalid_game_session_answer_text)));
  if (!sent) {
    return std::unexpected(exchange_failure_text(sent.error()));
  }
  auto credentials = parse_game_credentials(body);
  if (!credentials) {
    return std::unexpected(std::string(invalid_game_session_answer_text));
  }
  if (!game_credentials_valid(*credentials)) {
    return std::unexpected(std::string(invalid_game_session_text));
  }
  return std::move(*credentials);
}

}  // namespace vesk::runtime
