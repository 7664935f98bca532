#include "runtime/launch_document.hpp"

#include <algorithm>

#include "common/json_reader.hpp"
#include "common/str_cat.hpp"
#include "install/install_sources.hpp"
#include "routines/core_api_url.hpp"
#include "routines/error_text.hpp"
#include "routines/json_fields.hpp"
#include "runtime/launch_signature.hpp"
#include "runtime/server_address.hpp"

namespace vesk::runtime {
namespace {

bool is_slug_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool is_string_member(const nlohmann::json& answer, const char* key, std::string_view expected) {
  const auto member = answer.find(key);
  return member != answer.end() && member->is_string() && member->get_ref<const std::string&>() == expected;
}

// A JSON integer from 0 to 65535.
std::optional<std::uint16_t> port_member(const nlohmann::json& answer) {
  const auto member = answer.find("port");
  if (member == answer.end()) {
    return std::nullopt;
  }
  if (member->is_number_unsigned()) {
    const auto value = member->get<std::uint64_t>();
    return value < 65536 ? std::optional(static_cast<std::uint16_t>(value)) : std::nullopt;
  }
  if (member->is_number_integer()) {
    const auto value = member->get<std::int64_t>();
    return value >= 0 && value < 65536 ? std::optional(static_cast<std::uint16_t>(value)) : std::nullopt;
  }
  return std::nullopt;
}

bool is_own_server_answer(const nlohmann::json& answer, std::string_view slug) {
  if (slug != own_server_slug || !answer.is_object()) {
    return false;
  }
  const auto official = answer.find("official");
  return official != answer.end() && official->is_boolean() && official->get<bool>() &&
         is_string_member(answer, "slug", slug);
}

std::expected<LaunchTarget, std::string> read_own_server_answer(const nlohmann::json& answer) {
  if (!is_string_member(answer, "minecraftVersion", install::game_version)) {
    return std::unexpected(std::string(unsupported_own_version_text));
  }
  const auto port = port_member(answer);
  if (!port) {
    return std::unexpected(std::string(invalid_server_port_text));
  }
  const auto host = routines::required_str(answer, "host");
  if (!host) {
    return std::unexpected(host.error());
  }
  auto address = server_address(*host, *port);
  if (!address) {
    return std::unexpected(std::move(address.error()));
  }
  return OfficialServerTarget{std::move(*address)};
}

std::expected<LaunchTarget, std::string> read_signed_answer(const nlohmann::json& answer, std::string_view slug,
                                                            const LaunchDocumentOptions& options) {
  const auto document = routines::required_str(answer, "document");
  if (!document) {
    return std::unexpected(document.error());
  }
  const auto signature = routines::required_str(answer, "signature");
  if (!signature) {
    return std::unexpected(signature.error());
  }
  if (auto verified = verify_launch_signature(*document, *signature, options.public_key); !verified) {
    return std::unexpected(std::move(verified.error()));
  }
  auto manifest = parse_server_manifest(*document);
  if (!manifest) {
    return std::unexpected(routines::json_error_text(manifest.error()));
  }
  const auto now_nanos = options.clock();
  if (!now_nanos) {
    return std::unexpected(now_nanos.error());
  }
  if (!is_acceptable_server_manifest(*manifest, slug, *now_nanos / 1'000'000)) {
    return std::unexpected(std::string(unsupported_game_configuration_text));
  }
  if (auto address = server_address(manifest->host, manifest->port); !address) {
    return std::unexpected(std::move(address.error()));
  }
  return SignedServerTarget{std::move(*manifest)};
}

}  // namespace

bool is_server_slug(std::string_view slug) {
  return slug.size() >= 2 && slug.size() <= 63 && slug.front() != '-' && std::ranges::all_of(slug, is_slug_char);
}

std::expected<LaunchTarget, std::string> fetch_launch_document(const routines::HttpClient& client,
                                                               std::string_view token, std::string_view slug,
                                                               const LaunchDocumentOptions& options) {
  if (!is_server_slug(slug)) {
    return std::unexpected(std::string(invalid_server_selection_text));
  }
  auto url = routines::core_api_url(str_cat("/api/v1/wendrel/servers/", slug, "/launch"), options.origin);
  if (!url) {
    return std::unexpected(std::move(url.error()));
  }
  const routines::HeadHandler refuse_error_status =
      [](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status >= 400 && head.status <= 599) {
      routines::HttpError error;
      error.kind = routines::HttpErrorKind::status;
      error.url = head.url;
      error.status = head.status;
      return std::unexpected(routines::http_error_text(error));
    }
    return {};
  };
  std::string body;
  const auto sent = client.send(
      routines::HttpRequest{.url = std::move(*url), .headers = {{"Authorization", "Bearer " + std::string(token)}}},
      refuse_error_status,
      routines::limited_sink(body, launch_answer_limit, std::string(launch_answer_too_large_text)));
  if (!sent) {
    return std::unexpected(routines::http_error_text(sent.error()));
  }
  const auto answer = json::read_json(body);
  if (!answer) {
    return std::unexpected(routines::json_error_text(answer.error()));
  }
  if (is_own_server_answer(*answer, slug)) {
    return read_own_server_answer(*answer);
  }
  return read_signed_answer(*answer, slug, options);
}

}  // namespace vesk::runtime
