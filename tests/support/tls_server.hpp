#pragma once
// A loopback HTTP/1.1 server for tests: HTTPS with a TestCa server certificate, or
// plain HTTP (for the Core API stand-in tests). It listens on 127.0.0.1 at an
// ephemeral port, serves each connection on its own thread (keep-alive supported),
// routes by request path to handler callbacks, and logs every request.
//
// Typical use with the HTTP client's test transport:
//   auto ca = TestCa::create(TestCa::default_dns_names());
//   auto server = TlsServer::start({.ca = &*ca});
//   server->route("/a.json", [](const ServerRequest&) { return ServerResponse::text(200, "{}"); });
//   // map "piston-meta.mojang.com:443" to 127.0.0.1:server->port() and trust ca->ca_file()
//
// Knobs of one answer (ServerResponse): status and reason, headers, body, the
// Content-Length it announces (exact, longer or shorter than the body sent), chunked
// or Content-Length or close-delimited framing, a stall before the head, a stall
// after N body bytes, closing the connection after N body bytes (truncation). Helpers
// below make fail-first-N handlers and a gate (barrier) for concurrency tests; the
// server counts requests in flight and keeps the peak.
//
// Thread-safety: route(), set_fallback(), log(), peak_concurrent() and the rest may
// be called from any thread while the server runs. Handlers run on connection
// threads, several at once; they must be thread-safe themselves.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_ca.hpp"

namespace vesk::testing {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct ServerRequest {
  std::string method;
  std::string target;  // request target as sent: path plus "?query"
  std::string path;    // target without the query
  std::string host;    // the Host header ("" when absent)
  HeaderList headers;  // in arrival order, names as sent
  std::string body;
  std::thread::id thread;                    // connection thread that served it
  std::size_t connection = 0;                // 1-based number of the connection it came on
  std::chrono::steady_clock::time_point at;  // when its head was complete

  // First header of that name (ASCII case-insensitive), if any.
  std::optional<std::string> header(std::string_view name) const;
};

enum class Framing { content_length, chunked, close_delimited };

// One answer. Defaults: 200, no extra headers, empty body, Content-Length framing.
struct ServerResponse {
  int status = 200;
  std::string reason;  // "" = the standard phrase for the status
  HeaderList headers;
  std::string body;
  Framing framing = Framing::content_length;
  // Content-Length to announce instead of body.size() (a longer value makes a
  // short body; a shorter one makes extra bytes follow the declared body).
  std::optional<std::uint64_t> declared_length;
  std::chrono::milliseconds stall_before_head{0};
  std::optional<std::size_t> stall_after_bytes;  // stall once this many body bytes are out
  std::chrono::milliseconds stall_for{0};
  std::optional<std::size_t> close_after_bytes;  // truncate: close after this many body bytes
  bool close_connection = false;                 // close after this answer (sends Connection: close)
  std::size_t write_piece = 16 * 1024;           // body bytes per write

  static ServerResponse text(int status, std::string body, std::string content_type = "application/json");
  static ServerResponse redirect(int status, std::string location);
};

using Handler = std::function<ServerResponse(const ServerRequest&)>;

class TlsServer {
 public:
  struct Options {
    const TestCa* ca = nullptr;  // required for HTTPS; must outlive the server
    bool plain_http = false;     // serve plain HTTP instead of TLS
    std::uint16_t port = 0;      // 0 = ephemeral
  };

  [[nodiscard]] static std::expected<std::unique_ptr<TlsServer>, std::string> start(const Options& options);
  ~TlsServer();  // stops: closes the listener and every open connection, joins threads
  TlsServer(const TlsServer&) = delete;
  TlsServer& operator=(const TlsServer&) = delete;

  std::uint16_t port() const { return port_; }
  // "https://127.0.0.1:PORT" or "http://127.0.0.1:PORT".
  std::string origin() const;

  // Routes match the path exactly; unmatched paths go to the fallback (404 by default).
  void route(std::string path, Handler handler);
  void set_fallback(Handler handler);

  std::vector<ServerRequest> log() const;
  std::vector<ServerRequest> log_for_host(std::string_view host) const;  // host without port
  void clear_log();
  std::size_t request_count() const;
  std::size_t connection_count() const { return connections_.load(); }
  std::size_t in_flight() const { return in_flight_.load(); }
  std::size_t peak_concurrent() const { return peak_.load(); }

  // Sleeps for the duration or until the server stops, whichever comes first.
  // Handlers use it for long stalls so the server can always shut down quickly.
  void sleep_unless_stopped(std::chrono::milliseconds duration) const;

 private:
  struct Tls;
  TlsServer() = default;
  void accept_loop();
  void serve(int fd, std::size_t number);

  std::unique_ptr<Tls> tls_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  bool plain_ = false;
  std::thread acceptor_;

  mutable std::mutex mutex_;
  mutable std::condition_variable stop_signal_;
  bool stopping_ = false;
  std::map<std::string, Handler, std::less<>> routes_;
  Handler fallback_;
  std::vector<ServerRequest> log_;
  std::vector<std::thread> workers_;
  std::vector<int> open_fds_;

  std::atomic<std::size_t> connections_{0};
  std::atomic<std::size_t> in_flight_{0};
  std::atomic<std::size_t> peak_{0};
};

// A handler that answers `failure` to its first n calls and then defers to `then`.
Handler fail_first(std::size_t n, ServerResponse failure, Handler then);

// Holds arriving handlers until `parties` of them wait together (or the time-out
// passes); lets a test prove that requests really run at the same time.
class RequestGate {
 public:
  explicit RequestGate(std::size_t parties) : parties_(parties) {}
  // True when all parties met within the time-out.
  bool arrive_and_wait(std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  std::mutex mutex_;
  std::condition_variable met_;
  std::size_t parties_;
  std::size_t arrived_ = 0;
};

// Standard reason phrase of a status code, "Unknown" when none.
std::string_view reason_for(int status);

}  // namespace vesk::testing
