#pragma once
// The text protocol between the page's `window.__VESK__.invoke` and the shell: the
// script put into the page, the message it posts and the reply envelope it gets.
// Pure functions; thread-safe.
//
// Page to shell: JSON text {"token", "name", "kind": "json"|"bytes", "payload"} where
// payload is the arguments as JSON text or the bytes in base64. Shell to page:
// {"ok":true,"json":<value>} | {"ok":true,"bytes":"<base64>"} | {"ok":false,"error":"<text>"}.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "webshell/invocation.hpp"

namespace vesk::webshell {

inline constexpr std::string_view bridge_handler_name = "vesk";

struct BridgeMessage {
  std::string name;
  std::variant<nlohmann::json, Bytes> payload;
};

// The bridge script; `token` is a per-process secret that proves a message came from it.
std::string bridge_script(std::string_view token);

// Decodes one posted message; refuses a missing or wrong token.
[[nodiscard]] std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view text,
                                                                             std::string_view token);

std::string reply_envelope(const Answer& answer);

// A random token of 32 hex digits from the system's random source.
[[nodiscard]] std::expected<std::string, std::string> make_bridge_token();

}  // namespace vesk::webshell
