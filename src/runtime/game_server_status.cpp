#include "runtime/game_server_status.hpp"

#include <algorithm>

#include "common/json_reader.hpp"
#include "routines/core_api_url.hpp"

namespace vesk::runtime {
namespace {

bool is_address_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-' || c == ':';
}

// The string member `key` of an object, else none.
std::optional<std::string_view> string_member(const nlohmann::json& document, const char* key) {
  if (!document.is_object()) {
    return std::nullopt;
  }
  const auto member = document.find(key);
  if (member == document.end() || !member->is_string()) {
    return std::nullopt;
  }
  return std::string_view(member->get_ref<const std::string&>());
}

}  // namespace

std::expected<std::string, std::string> check_game_server(const routines::HttpClient& client,
                                                          std::string_view minecraft_version, std::string_view address,
                                                          std::string_view origin) {
  if (!std::ranges::all_of(address, is_address_char)) {
    return std::unexpected(std::string(invalid_game_server_address_text));
  }
  auto url = routines::core_api_url(game_server_status_path, origin);
  if (!url) {
    return std::unexpected(std::move(url.error()));
  }
  const routines::HeadHandler refuse_error_status =
      [](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status >= 400 && head.status <= 599) {
      return std::unexpected(std::string(server_status_unverifiable_text));
    }
    return {};
  };
  std::string body;
  const routines::ChunkSink collect = [&body](std::span<const std::uint8_t> chunk) -> std::expected<void, std::string> {
    // A status is a few hundred bytes; a body past the cap ends the transfer unread.
    if (chunk.size() > server_status_body_limit - body.size()) {
      return std::unexpected(std::string(server_status_unverifiable_text));
    }
    body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return {};
  };
  if (!client.send(routines::HttpRequest{.url = std::move(*url)}, refuse_error_status, collect)) {
    return std::unexpected(std::string(server_status_unverifiable_text));
  }
  const auto document = json::read_json(body);
  if (!document) {
    return std::unexpected(std::string(server_status_unverifiable_text));
  }
  if (string_member(*document, "state") != std::optional<std::string_view>("online")) {
    return std::unexpected(std::string(game_server_offline_text));
  }
  if (string_member(*document, "minecraftVersion") != std::optional<std::string_view>(minecraft_version)) {
    return std::unexpected(std::string(game_server_version_mismatch_text));
  }
  return std::string(address);
}

}  // namespace vesk::runtime
