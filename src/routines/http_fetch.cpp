#include "common/json_reader.hpp"
#include "routines/download_allowlist.hpp"
#include "routines/error_text.hpp"
#include "routines/http_client.hpp"

namespace vesk::routines {

std::expected<HttpClient, std::string> build_http_client() { return HttpClient::create(HttpClientOptions{}); }

std::expected<HttpResponseHead, std::string> http_get_allowed(const HttpClient& client, std::string_view url_text,
                                                              const ChunkSink& on_chunk, const HeadHandler& on_head) {
  auto url = url::Url::parse(url_text);
  if (!url) return std::unexpected(std::move(url.error()));
  if (!is_allowed_download_url(*url)) return std::unexpected(std::string("Nepovolený zdroj souboru"));

  const HeadHandler refuse_error_status = [&on_head](const HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status >= 400) {
      HttpError error;
      error.kind = HttpErrorKind::status;
      error.status = head.status;
      error.url = head.url;
      return std::unexpected(http_error_text(error));
    }
    if (on_head) return on_head(head);
    return {};
  };
  auto head = client.send(HttpRequest{.url = std::move(*url)}, refuse_error_status, on_chunk);
  if (!head) return std::unexpected(http_error_text(head.error()));
  return std::move(*head);
}

std::expected<nlohmann::json, std::string> fetch_json(const HttpClient& client, std::string_view url_text) {
  std::string body;
  auto head = http_get_allowed(client, url_text, limited_sink(body, json_metadata_limit, "Příliš velká metadata"));
  if (!head) return std::unexpected(std::move(head.error()));
  auto value = json::read_json(body);
  if (!value) return std::unexpected(json_error_text(value.error()));
  return std::move(*value);
}

}  // namespace vesk::routines
