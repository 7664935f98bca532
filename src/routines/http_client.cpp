#include "routines/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <mutex>

#include "common/ascii_case.hpp"
#include "common/str_cat.hpp"
#include "routines/download_allowlist.hpp"
#include "vesk/deployment_transport.hpp"

namespace vesk::routines {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t idle_handles_kept = 16;

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool is_token(std::string_view text) {
  if (text.empty()) return false;
  return std::ranges::all_of(text, [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

bool is_field_value(std::string_view text) {
  return std::ranges::none_of(text, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool is_redirect_status(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the URL without its fragment is: the fragment never goes on the wire.
std::string wire_url(const url::Url& url) {
  std::string text = url.href();
  if (const auto fragment = url.fragment()) text.resize(text.size() - fragment->size() - 1);
  return text;
}

std::optional<std::string_view> find_header(const HeaderList& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

// The request of a redirect's next hop: 303 (and 301 or 302 after a POST) turns it into a GET
// without a body, and credentials meant for one origin never travel to another.
void redirect_hop(HttpRequest& hop, url::Url target, std::uint16_t status) {
  if (status == 303 ? hop.method != "HEAD" : ((status == 301 || status == 302) && hop.method == "POST")) {
    hop.method = "GET";
    hop.body.reset();
    std::erase_if(hop.headers, [](const auto& header) {
      return ascii_iequals(header.first, "Content-Type") || ascii_iequals(header.first, "Content-Length");
    });
  }
  if (target.origin_text() != hop.url.origin_text()) {
    std::erase_if(hop.headers, [](const auto& header) {
      return ascii_iequals(header.first, "Authorization") || ascii_iequals(header.first, "Cookie") ||
             ascii_iequals(header.first, "Proxy-Authorization");
    });
  }
  hop.url = std::move(target);
}

std::once_flag curl_initialised;
CURLcode curl_init_result = CURLE_OK;

struct SList {
  curl_slist* list = nullptr;
  SList() = default;
  SList(const SList&) = delete;
  SList& operator=(const SList&) = delete;
  ~SList() { curl_slist_free_all(list); }
  bool add(const std::string& item) {
    curl_slist* grown = curl_slist_append(list, item.c_str());
    if (grown == nullptr) return false;
    list = grown;
    return true;
  }
};

}  // namespace

std::optional<std::string_view> HttpResponseHead::header(std::string_view name) const {
  return find_header(headers, name);
}

struct HttpClient::Impl {
  HttpClientOptions options;
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
  std::mutex pool_mutex;
  std::vector<CURL*> idle;

  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  ~Impl() {
    for (CURL* handle : idle) curl_easy_cleanup(handle);
    if (share != nullptr) curl_share_cleanup(share);
  }

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Impl*>(self)->share_locks[static_cast<std::size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Impl*>(self)->share_locks[static_cast<std::size_t>(data)].unlock();
  }

  CURL* acquire() {
    {
      std::lock_guard guard(pool_mutex);
      if (!idle.empty()) {
        CURL* handle = idle.back();
        idle.pop_back();
        return handle;
      }
    }
    return curl_easy_init();
  }

  void release(CURL* handle) {
    {
      std::lock_guard guard(pool_mutex);
      if (idle.size() < idle_handles_kept) {
        idle.push_back(handle);
        return;
      }
    }
    curl_easy_cleanup(handle);
  }
};

namespace {

enum class StopReason { none, redirect, handler, head_deadline, idle_limit, total_timeout };

// The state of one exchange (one hop of a request) seen by libcurl's callbacks.
struct Exchange {
  const HttpClientOptions* options = nullptr;
  const HeadHandler* on_head = nullptr;
  const ChunkSink* on_chunk = nullptr;
  CURL* curl = nullptr;
  Clock::time_point started;        // start of the whole request (all hops)
  Clock::time_point last_activity;  // last byte of head or body
  std::string url;                  // href of this hop

  bool head_done = false;
  HeaderList headers;
  std::optional<std::string> location;
  HttpResponseHead head;
  StopReason stop = StopReason::none;
  std::string stopped_text;

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Exchange*>(self)->header_line(std::string_view(data, size * count));
  }
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    return static_cast<Exchange*>(self)->body_piece(data, size * count);
  }
  static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Exchange*>(self)->check_time();
  }

  std::size_t header_line(std::string_view line) {
    last_activity = Clock::now();
    if (head_done) return line.size();  // trailers
    if (line.starts_with("HTTP/")) {
      headers.clear();
      return line.size();
    }
    const std::string_view content = trim_blanks(line);
    if (!content.empty()) {
      if ((line.front() == ' ' || line.front() == '\t') && !headers.empty()) {
        headers.back().second += " " + std::string(content);  // obsolete line folding
      } else if (const auto colon = content.find(':'); colon != std::string_view::npos) {
        headers.emplace_back(std::string(trim_blanks(content.substr(0, colon))),
                             std::string(trim_blanks(content.substr(colon + 1))));
      }
      return line.size();
    }
    return end_of_head() ? line.size() : 0;
  }

  // False stops the transfer (a redirect to be followed, or the handler said no).
  bool end_of_head() {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200) {  // interim answer; the real head follows
      headers.clear();
      return true;
    }
    head.status = static_cast<std::uint16_t>(status);
    if (options->redirects == RedirectPolicy::allowlist && is_redirect_status(status)) {
      if (const auto target = find_header(headers, "Location")) {
        location = std::string(*target);
        stop = StopReason::redirect;  // the redirect's own body is never read
        return false;
      }
    }
    head.url = url;
    head.headers = std::move(headers);
    headers.clear();
    const bool chunked = head.header("Transfer-Encoding").has_value();
    if (const auto length = head.header("Content-Length"); length && !chunked) {
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(length->data(), length->data() + length->size(), value);
      if (error == std::errc() && end == length->data() + length->size()) head.content_length = value;
    }
    head_done = true;
    if (on_head != nullptr && *on_head) {
      auto accepted = (*on_head)(head);
      if (!accepted) {
        stop = StopReason::handler;
        stopped_text = std::move(accepted.error());
        return false;
      }
    }
    return true;
  }

  std::size_t body_piece(const char* data, std::size_t size) {
    last_activity = Clock::now();
    if (!head_done) return size;
    if (on_chunk != nullptr && *on_chunk && size > 0) {
      auto accepted = (*on_chunk)(std::span(reinterpret_cast<const std::uint8_t*>(data), size));
      if (!accepted) {
        stop = StopReason::handler;
        stopped_text = std::move(accepted.error());
        return 0;
      }
    }
    return size;
  }

  int check_time() {
    const auto now = Clock::now();
    if (options->total_timeout && now - started > *options->total_timeout) {
      stop = StopReason::total_timeout;
      return 1;
    }
    if (!head_done && options->head_deadline && now - started > *options->head_deadline) {
      stop = StopReason::head_deadline;
      return 1;
    }
    if (options->idle_limit && now - last_activity > *options->idle_limit) {
      stop = StopReason::idle_limit;
      return 1;
    }
    return 0;
  }
};

HttpError make_error(HttpErrorKind kind, std::string url, std::string cause) {
  HttpError error;
  error.kind = kind;
  error.url = std::move(url);
  error.cause = std::move(cause);
  return error;
}

// Sets every option of one hop on a freshly reset handle; the lists must outlive the transfer.
std::expected<void, HttpError> configure(CURL* curl, CURLSH* share, const HttpClientOptions& options,
                                         const HttpRequest& request, const std::string& wire, SList& headers,
                                         SList& connect_to, Exchange& exchange, char* error_buffer) {
  const auto fail = [&](std::string cause) {
    return std::unexpected(make_error(HttpErrorKind::builder, request.url.href(), std::move(cause)));
  };
  if (!is_token(request.method)) return fail("invalid method");

  bool has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    if (!is_token(name) || !is_field_value(value)) return fail("invalid header");
    if (ascii_iequals(name, "Content-Type")) has_content_type = true;
    if (!headers.add(str_cat(name, ": ", value))) return fail("out of memory");
  }
  if (request.body) {
    // No "Expect: 100-continue" round trip, and no form content type unless asked for.
    if (!headers.add("Expect:") || (!has_content_type && !headers.add("Content-Type:"))) return fail("out of memory");
  }

  bool ok = true;
  const auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK; };
  set(CURLOPT_ERRORBUFFER, error_buffer);
  set(CURLOPT_SHARE, share);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_URL, wire.c_str());
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connect_timeout.count()));
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &Exchange::on_progress);
  set(CURLOPT_XFERINFODATA, static_cast<void*>(&exchange));
  set(CURLOPT_HEADERFUNCTION, &Exchange::on_header);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&exchange));
  set(CURLOPT_WRITEFUNCTION, &Exchange::on_body);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&exchange));
  if (options.user_agent) set(CURLOPT_USERAGENT, options.user_agent->c_str());
  // A loopback deployment wires every client to its local server (production has no entries).
  const bool deployment_transport = !deployment::connect_to.empty() && !options.test_transport;
  if (!options.use_proxy || options.test_transport || deployment_transport) set(CURLOPT_PROXY, "");
  if (options.test_transport) {
    for (const auto& entry : options.test_transport->connect_to()) {
      if (!connect_to.add(entry)) return fail("out of memory");
    }
    set(CURLOPT_CONNECT_TO, connect_to.list);
    if (!options.test_transport->ca_file().empty()) set(CURLOPT_CAINFO, options.test_transport->ca_file().c_str());
  } else if (deployment_transport) {
    for (const std::string_view entry : deployment::connect_to) {
      if (!connect_to.add(std::string(entry))) return fail("out of memory");
    }
    set(CURLOPT_CONNECT_TO, connect_to.list);
    if (!deployment::ca_file.empty()) set(CURLOPT_CAINFO, std::string(deployment::ca_file).c_str());
  }
  if (headers.list != nullptr) set(CURLOPT_HTTPHEADER, headers.list);

  if (request.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (request.body) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
    set(CURLOPT_POSTFIELDS, request.body->data());
    if (request.method != "POST") set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  if (!ok) return fail("option refused");
  return {};
}

HttpErrorKind kind_for(CURLcode code, bool head_done) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_BAD_FUNCTION_ARGUMENT:
    case CURLE_NOT_BUILT_IN: return HttpErrorKind::builder;
    case CURLE_BAD_CONTENT_ENCODING: return HttpErrorKind::decode;
    default: return head_done ? HttpErrorKind::body : HttpErrorKind::request;
  }
}

}  // namespace

std::expected<HttpClient, std::string> HttpClient::create(HttpClientOptions options) {
  std::call_once(curl_initialised, [] { curl_init_result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  const auto build_error = [] { return std::unexpected(http_error_text(make_error(HttpErrorKind::builder, {}, {}))); };
  if (curl_init_result != CURLE_OK) return build_error();
  if (options.user_agent && !is_field_value(*options.user_agent)) return build_error();

  auto impl = std::make_shared<Impl>();
  impl->options = std::move(options);
  impl->share = curl_share_init();
  if (impl->share == nullptr) return build_error();
  const bool shared = curl_share_setopt(impl->share, CURLSHOPT_LOCKFUNC, &Impl::lock) == CURLSHE_OK &&
                      curl_share_setopt(impl->share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock) == CURLSHE_OK &&
                      curl_share_setopt(impl->share, CURLSHOPT_USERDATA, static_cast<void*>(impl.get())) ==
                          CURLSHE_OK &&
                      curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
                      curl_share_setopt(impl->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
  if (!shared) return build_error();
  return HttpClient(std::move(impl));
}

const HttpClientOptions& HttpClient::options() const { return impl_->options; }

std::expected<HttpResponseHead, HttpError> HttpClient::send(const HttpRequest& request, const HeadHandler& on_head,
                                                            const ChunkSink& on_chunk) const {
  const HttpClientOptions& options = impl_->options;
  CURL* curl = impl_->acquire();
  if (curl == nullptr) return std::unexpected(make_error(HttpErrorKind::builder, request.url.href(), "no handle"));
  struct Lease {
    Impl& impl;
    CURL* curl;
    ~Lease() { impl.release(curl); }
  } lease{*impl_, curl};

  const auto started = Clock::now();
  HttpRequest hop = request;
  std::vector<std::string> visited{request.url.href()};

  while (true) {
    curl_easy_reset(curl);
    Exchange exchange;
    exchange.options = &options;
    exchange.on_head = &on_head;
    exchange.on_chunk = &on_chunk;
    exchange.curl = curl;
    exchange.started = started;
    exchange.last_activity = Clock::now();
    exchange.url = hop.url.href();

    const std::string wire = wire_url(hop.url);
    SList headers;
    SList connect_to;
    char error_buffer[CURL_ERROR_SIZE] = {};
    if (auto configured = configure(curl, impl_->share, options, hop, wire, headers, connect_to, exchange,
                                    error_buffer);
        !configured) {
      return std::unexpected(std::move(configured.error()));
    }

    const CURLcode code = curl_easy_perform(curl);
    const std::string cause = error_buffer[0] != '\0' ? std::string(error_buffer) : curl_easy_strerror(code);

    switch (exchange.stop) {
      case StopReason::handler: {
        HttpError error = make_error(HttpErrorKind::stopped, exchange.url, "stopped by the caller");
        error.stopped_text = std::move(exchange.stopped_text);
        return std::unexpected(std::move(error));
      }
      case StopReason::head_deadline:
        return std::unexpected(make_error(HttpErrorKind::request, exchange.url, "operation timed out"));
      case StopReason::idle_limit:
      case StopReason::total_timeout:
        if (exchange.head_done) return std::unexpected(make_error(HttpErrorKind::body, {}, "operation timed out"));
        return std::unexpected(make_error(HttpErrorKind::request, exchange.url, "operation timed out"));
      case StopReason::redirect: break;
      case StopReason::none:
        if (code != CURLE_OK) {
          const HttpErrorKind kind = kind_for(code, exchange.head_done);
          return std::unexpected(make_error(kind, kind == HttpErrorKind::body ? std::string() : exchange.url, cause));
        }
        if (!exchange.head_done) {
          return std::unexpected(make_error(HttpErrorKind::request, exchange.url, "no answer head"));
        }
        return std::move(exchange.head);
    }

    // A redirect: parse and check the target before anything is sent to it.
    auto target = url::Url::parse(*exchange.location, &hop.url);
    if (!target) return std::unexpected(make_error(HttpErrorKind::redirect, exchange.url, target.error()));
    if (auto allowed = allow_redirect(*target, visited); !allowed) {
      return std::unexpected(make_error(HttpErrorKind::redirect, exchange.url, allowed.error()));
    }
    visited.push_back(target->href());
    redirect_hop(hop, std::move(*target), exchange.head.status);
  }
}

std::expected<void, std::string> allow_redirect(const url::Url& target, std::span<const std::string> visited) {
  if (visited.size() > max_redirects || !is_allowed_download_url(target)) {
    return std::unexpected(std::string("Nepovolené přesměrování"));
  }
  return {};
}

ChunkSink limited_sink(std::string& body, std::size_t limit, std::string too_large_text) {
  return [&body, limit,
          text = std::move(too_large_text)](std::span<const std::uint8_t> piece) -> std::expected<void, std::string> {
    const std::size_t room = limit + 1 - std::min(body.size(), limit + 1);
    body.append(reinterpret_cast<const char*>(piece.data()), std::min(room, piece.size()));
    if (body.size() > limit) return std::unexpected(text);
    return {};
  };
}

}  // namespace vesk::routines
