#pragma once
// The blocking HTTP client (libcurl underneath) and the options record every client
// variant is made from: the installation client (defaults), the Core API clients (no
// proxy, no redirects, other time-outs, no user agent) and the updater's.
//
// Requests carry a parsed url::Url; libcurl only ever sees its canonical href, so
// what was checked is what is fetched. Redirects are followed by our own loop: each
// target is parsed, checked by the allowlist rule and only then contacted. Time
// limits come from the transfer-progress callback: a deadline for the answer's head
// (counted from the start of send, redirects included), a limit on each wait for
// more data, and an optional total cap. TLS peers are always verified.
//
// Thread-safety: HttpClient is thread-safe; one client may serve many threads at
// once (each send takes its own libcurl handle from a small pool). Copies share the
// same pool. Handlers run on the calling thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/url.hpp"
#include "routines/http_error_text.hpp"
#include "vesk/app_identity.hpp"

namespace vesk::testing {
struct TestTransportMaker;  // lives under tests/support; production never defines it
}

namespace vesk::routines {

// Loopback wiring for tests: connect-to entries that send a host:port to a local
// server, and a CA file trusted instead of the system store (peers are still
// verified). Only tests can make one: its constructor is private and its one friend
// is defined in the test support library. A client with a test transport ignores
// proxy settings.
class TestTransport {
 public:
  [[nodiscard]] const std::vector<std::string>& connect_to() const { return connect_to_; }
  [[nodiscard]] const std::string& ca_file() const { return ca_file_; }

 private:
  friend struct vesk::testing::TestTransportMaker;
  TestTransport() = default;

  std::vector<std::string> connect_to_;  // "HOST:PORT:CONNECT-HOST:CONNECT-PORT"
  std::string ca_file_;
};

enum class RedirectPolicy : std::uint8_t {
  allowlist,  // follow up to max_redirects, each target must pass is_allowed_download_url
  none,       // never follow: a 3xx answer is the answer
};

inline constexpr std::size_t max_redirects = 7;

// The defaults are the installation client's settings.
struct HttpClientOptions {
  std::chrono::milliseconds connect_timeout{15'000};
  std::optional<std::chrono::milliseconds> head_deadline{std::chrono::milliseconds(180'000)};
  std::optional<std::chrono::milliseconds> idle_limit{std::chrono::milliseconds(180'000)};
  std::optional<std::chrono::milliseconds> total_timeout{};  // none: a long download may take as long as it takes
  RedirectPolicy redirects = RedirectPolicy::allowlist;
  bool use_proxy = true;  // the environment's proxy settings; false ignores them
  std::optional<std::string> user_agent{std::string(app::user_agent)};  // none: no User-Agent header
  std::optional<TestTransport> test_transport{};
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";
  url::Url url;
  HeaderList headers{};  // beyond the client's own (user agent)
  std::optional<std::string> body{};
};

struct HttpResponseHead {
  std::uint16_t status = 0;
  std::string url;  // href of the URL that gave this answer (after redirects)
  HeaderList headers;
  std::optional<std::uint64_t> content_length;

  // First header of that name, compared without regard to ASCII case.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

// Called once with the final answer's head (never for a followed redirect). An error
// stops the transfer before any body byte is delivered; send then fails with
// HttpErrorKind::stopped holding that text.
using HeadHandler = std::function<std::expected<void, std::string>(const HttpResponseHead&)>;
// Called with each piece of the body as it arrives. An error stops the transfer the
// same way.
using ChunkSink = std::function<std::expected<void, std::string>(std::span<const std::uint8_t>)>;

class HttpClient {
 public:
  // Failure: the display text of the build error.
  [[nodiscard]] static std::expected<HttpClient, std::string> create(HttpClientOptions options = {});

  // Sends one request, follows redirects as the options say, hands the final head to
  // on_head and the body to on_chunk (either may be empty), and returns when the body
  // has ended. Any status reaches on_head; refusing error statuses is the caller's
  // business. A failure after the head (body, idle limit) carries no URL. The first
  // URL is not checked here: http_get_allowed checks downloads, core_api_url makes
  // Core API addresses.
  [[nodiscard]] std::expected<HttpResponseHead, HttpError> send(const HttpRequest& request, const HeadHandler& on_head,
                                                                const ChunkSink& on_chunk) const;

  [[nodiscard]] const HttpClientOptions& options() const;

 private:
  struct Impl;
  explicit HttpClient(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

// The redirect rule of the allowlist policy. `visited` holds every URL of the
// request so far, the first one included. Failure: "Nepovolené přesměrování".
[[nodiscard]] std::expected<void, std::string> allow_redirect(const url::Url& target,
                                                              std::span<const std::string> visited);

// A sink that appends to `body` and stops with `too_large_text` once more than
// `limit` bytes have arrived.
[[nodiscard]] ChunkSink limited_sink(std::string& body, std::size_t limit, std::string too_large_text);

// The installation client: HttpClient::create with the default options.
[[nodiscard]] std::expected<HttpClient, std::string> build_http_client();

// GET of an allowlisted URL. The text is parsed (failure: the parser's text), must pass
// is_allowed_download_url ("Nepovolený zdroj souboru"), and is fetched with no headers
// beyond the client's own. A transport failure, or a status of 400 or above, gives
// http_error_text; the body of a refused status is not read. Texts from on_head or
// on_chunk come back unchanged.
[[nodiscard]] std::expected<HttpResponseHead, std::string> http_get_allowed(const HttpClient& client,
                                                                            std::string_view url_text,
                                                                            const ChunkSink& on_chunk,
                                                                            const HeadHandler& on_head = {});

// Largest metadata document fetch_json accepts.
inline constexpr std::size_t json_metadata_limit = 33'554'432;

// http_get_allowed, then the body read through a limit of json_metadata_limit + 1
// bytes ("Příliš velká metadata" when reached), then parsed by the strict reader.
[[nodiscard]] std::expected<nlohmann::json, std::string> fetch_json(const HttpClient& client,
                                                                    std::string_view url_text);

}  // namespace vesk::routines
