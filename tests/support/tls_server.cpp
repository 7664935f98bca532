#include "support/tls_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

#include "common/ascii_case.hpp"

namespace vesk::testing {

struct TlsServer::Tls {
  SSL_CTX* context = nullptr;
  ~Tls() {
    if (context != nullptr) SSL_CTX_free(context);
  }
};

namespace {

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// One accepted connection, TLS or plain.
class Connection {
 public:
  Connection(int fd, SSL* ssl) : fd_(fd), ssl_(ssl) {}
  ~Connection() {
    if (ssl_ != nullptr) SSL_free(ssl_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Bytes read, 0 at end of stream or on error.
  std::size_t read_some(char* buffer, std::size_t size) {
    if (ssl_ != nullptr) {
      const int n = SSL_read(ssl_, buffer, static_cast<int>(size));
      return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    const ssize_t n = ::recv(fd_, buffer, size, 0);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  bool write_all(std::string_view data) {
    while (!data.empty()) {
      if (ssl_ != nullptr) {
        const int n = SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
      } else {
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<std::size_t>(n));
      }
    }
    return true;
  }

  // Ends the stream cleanly (TLS close_notify), so a close-delimited body ends well.
  void finish() {
    if (ssl_ != nullptr) SSL_shutdown(ssl_);
  }

 private:
  int fd_;
  SSL* ssl_;
};

struct ParsedHead {
  std::string method;
  std::string target;
  HeaderList headers;
};

std::optional<ParsedHead> parse_head(std::string_view head) {
  ParsedHead parsed;
  const auto line_end = head.find("\r\n");
  const std::string_view request_line = head.substr(0, line_end);
  const auto first_space = request_line.find(' ');
  const auto second_space = request_line.find(' ', first_space + 1);
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) return std::nullopt;
  parsed.method = std::string(request_line.substr(0, first_space));
  parsed.target = std::string(request_line.substr(first_space + 1, second_space - first_space - 1));
  std::size_t position = line_end == std::string_view::npos ? head.size() : line_end + 2;
  while (position < head.size()) {
    auto end = head.find("\r\n", position);
    if (end == std::string_view::npos) end = head.size();
    const std::string_view line = head.substr(position, end - position);
    position = end + 2;
    if (line.empty()) continue;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    parsed.headers.emplace_back(std::string(line.substr(0, colon)), std::string(trim(line.substr(colon + 1))));
  }
  return parsed;
}

std::string hex(std::size_t value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::optional<std::string> ServerRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (ascii_iequals(key, name)) return value;
  }
  return std::nullopt;
}

ServerResponse ServerResponse::text(int status, std::string body, std::string content_type) {
  ServerResponse response;
  response.status = status;
  response.body = std::move(body);
  response.headers.emplace_back("Content-Type", std::move(content_type));
  return response;
}

ServerResponse ServerResponse::redirect(int status, std::string location) {
  ServerResponse response;
  response.status = status;
  response.headers.emplace_back("Location", std::move(location));
  return response;
}

std::expected<std::unique_ptr<TlsServer>, std::string> TlsServer::start(const Options& options) {
  // Clients hang up mid-answer in the truncation and abort tests.
  ::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<TlsServer> server(new TlsServer());
  server->plain_ = options.plain_http;
  if (!options.plain_http) {
    if (options.ca == nullptr) return std::unexpected("TlsServer: a TestCa is required for HTTPS");
    server->tls_ = std::make_unique<Tls>();
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr) return std::unexpected("TlsServer: SSL_CTX_new failed");
    server->tls_->context = context;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    BIO* cert_bio = BIO_new_mem_buf(options.ca->leaf_cert_pem().data(),
                                    static_cast<int>(options.ca->leaf_cert_pem().size()));
    X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
    BIO_free(cert_bio);
    BIO* key_bio = BIO_new_mem_buf(options.ca->leaf_key_pem().data(),
                                   static_cast<int>(options.ca->leaf_key_pem().size()));
    EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
    BIO_free(key_bio);
    const bool loaded = cert != nullptr && key != nullptr && SSL_CTX_use_certificate(context, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(context, key) == 1 && SSL_CTX_check_private_key(context) == 1;
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!loaded) return std::unexpected("TlsServer: cannot load the server certificate");
  }

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected("TlsServer: socket failed");
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(options.port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0) {
    ::close(fd);
    return std::unexpected("TlsServer: bind or listen failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  server->listener_ = fd;
  server->port_ = ntohs(address.sin_port);
  server->fallback_ = [](const ServerRequest&) { return ServerResponse::text(404, "not found", "text/plain"); };
  server->acceptor_ = std::thread([raw = server.get()] { raw->accept_loop(); });
  return server;
}

TlsServer::~TlsServer() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    for (const int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  stop_signal_.notify_all();
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    workers = std::move(workers_);
  }
  for (auto& worker : workers) {
    if (worker.joinable()) worker.join();
  }
  if (listener_ >= 0) ::close(listener_);
}

std::string TlsServer::origin() const {
  return std::string(plain_ ? "http" : "https") + "://127.0.0.1:" + std::to_string(port_);
}

void TlsServer::route(std::string path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[std::move(path)] = std::move(handler);
}

void TlsServer::set_fallback(Handler handler) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(handler);
}

std::vector<ServerRequest> TlsServer::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

std::vector<ServerRequest> TlsServer::log_for_host(std::string_view host) const {
  std::vector<ServerRequest> matching;
  std::lock_guard lock(mutex_);
  for (const auto& request : log_) {
    std::string_view name = request.host;
    if (const auto colon = name.rfind(':');
        colon != std::string_view::npos && name.find(']', colon) == std::string_view::npos) {
      name = name.substr(0, colon);
    }
    if (ascii_iequals(name, host)) matching.push_back(request);
  }
  return matching;
}

void TlsServer::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
}

std::size_t TlsServer::request_count() const {
  std::lock_guard lock(mutex_);
  return log_.size();
}

void TlsServer::sleep_unless_stopped(std::chrono::milliseconds duration) const {
  std::unique_lock lock(mutex_);
  stop_signal_.wait_for(lock, duration, [this] { return stopping_; });
}

void TlsServer::accept_loop() {
  while (true) {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    std::lock_guard lock(mutex_);
    if (stopping_) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) continue;
    // Like production servers: a head and its body go out at once, never held back
    // waiting for the peer's delayed acknowledgement.
    const int no_delay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    open_fds_.push_back(fd);
    const std::size_t number = connections_.fetch_add(1) + 1;
    workers_.emplace_back([this, fd, number] { serve(fd, number); });
  }
}

void TlsServer::serve(int fd, std::size_t number) {
  SSL* ssl = nullptr;
  bool usable = true;
  if (tls_) {
    ssl = SSL_new(tls_->context);
    usable = ssl != nullptr && SSL_set_fd(ssl, fd) == 1 && SSL_accept(ssl) == 1;
  }
  {
    Connection connection(fd, ssl);
    std::string pending;
    char buffer[64 * 1024];
    bool keep_open = usable;
    while (keep_open) {
      // Head.
      std::size_t head_end;
      while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
        const std::size_t n = connection.read_some(buffer, sizeof buffer);
        if (n == 0 || pending.size() > 1024 * 1024) {
          keep_open = false;
          break;
        }
        pending.append(buffer, n);
      }
      if (!keep_open) break;
      auto head = parse_head(std::string_view(pending).substr(0, head_end));
      pending.erase(0, head_end + 4);
      if (!head) break;

      ServerRequest request;
      request.method = std::move(head->method);
      request.target = std::move(head->target);
      request.path = request.target.substr(0, request.target.find('?'));
      request.headers = std::move(head->headers);
      request.host = request.header("Host").value_or("");
      request.thread = std::this_thread::get_id();
      request.connection = number;
      request.at = std::chrono::steady_clock::now();
      std::size_t body_length = 0;
      if (const auto length = request.header("Content-Length")) {
        std::from_chars(length->data(), length->data() + length->size(), body_length);
      }
      while (pending.size() < body_length) {
        const std::size_t n = connection.read_some(buffer, sizeof buffer);
        if (n == 0) {
          keep_open = false;
          break;
        }
        pending.append(buffer, n);
      }
      if (!keep_open) break;
      request.body = pending.substr(0, body_length);
      pending.erase(0, body_length);

      Handler handler;
      {
        std::lock_guard lock(mutex_);
        log_.push_back(request);
        const auto found = routes_.find(request.path);
        handler = found != routes_.end() ? found->second : fallback_;
      }
      const std::size_t now_in_flight = in_flight_.fetch_add(1) + 1;
      std::size_t peak = peak_.load();
      while (now_in_flight > peak && !peak_.compare_exchange_weak(peak, now_in_flight)) {
      }

      ServerResponse response;
      try {
        response = handler(request);
      } catch (...) {
        response = ServerResponse::text(500, "handler threw", "text/plain");
      }

      if (response.stall_before_head.count() > 0) sleep_unless_stopped(response.stall_before_head);
      const bool no_body = request.method == "HEAD" || response.status == 204 || response.status == 304;
      std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " +
                        std::string(response.reason.empty() ? reason_for(response.status) : response.reason) + "\r\n";
      for (const auto& [name, value] : response.headers) out += name + ": " + value + "\r\n";
      switch (response.framing) {
        case Framing::content_length:
          out += "Content-Length: " + std::to_string(response.declared_length.value_or(response.body.size())) + "\r\n";
          break;
        case Framing::chunked: out += "Transfer-Encoding: chunked\r\n"; break;
        case Framing::close_delimited: break;
      }
      const bool close_after = response.close_connection || response.framing == Framing::close_delimited;
      if (close_after) out += "Connection: close\r\n";
      out += "\r\n";
      bool ok = connection.write_all(out);

      std::size_t sent = 0;
      bool stalled = false;
      bool truncated = false;
      const std::string_view body = no_body ? std::string_view() : std::string_view(response.body);
      while (ok && sent < body.size()) {
        std::size_t piece = std::min(std::max<std::size_t>(response.write_piece, 1), body.size() - sent);
        if (response.stall_after_bytes && !stalled && *response.stall_after_bytes > sent) {
          piece = std::min(piece, *response.stall_after_bytes - sent);
        }
        if (response.close_after_bytes) {
          if (*response.close_after_bytes <= sent) {
            truncated = true;
            break;
          }
          piece = std::min(piece, *response.close_after_bytes - sent);
        }
        if (response.stall_after_bytes && !stalled && *response.stall_after_bytes == sent) {
          stalled = true;
          sleep_unless_stopped(response.stall_for);
        }
        const std::string_view data = body.substr(sent, piece);
        if (response.framing == Framing::chunked) {
          ok = connection.write_all(hex(piece) + "\r\n") && connection.write_all(data) && connection.write_all("\r\n");
        } else {
          ok = connection.write_all(data);
        }
        sent += piece;
      }
      if (ok && response.close_after_bytes && *response.close_after_bytes <= sent && sent < body.size())
        truncated = true;
      if (ok && !truncated && response.stall_after_bytes && !stalled && *response.stall_after_bytes <= sent) {
        sleep_unless_stopped(response.stall_for);
      }
      if (ok && !truncated && !no_body && response.framing == Framing::chunked) ok = connection.write_all("0\r\n\r\n");
      in_flight_.fetch_sub(1);
      if (!ok || truncated) break;
      if (close_after) {
        connection.finish();
        break;
      }
    }
  }
  std::lock_guard lock(mutex_);
  open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
  ::close(fd);
}

Handler fail_first(std::size_t n, ServerResponse failure, Handler then) {
  auto calls = std::make_shared<std::atomic<std::size_t>>(0);
  return [n, failure = std::move(failure), then = std::move(then), calls](const ServerRequest& request) {
    if (calls->fetch_add(1) < n) return failure;
    return then(request);
  };
}

bool RequestGate::arrive_and_wait(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  ++arrived_;
  if (arrived_ >= parties_) {
    met_.notify_all();
    return true;
  }
  return met_.wait_for(lock, timeout, [this] { return arrived_ >= parties_; });
}

std::string_view reason_for(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Unknown";
  }
}

}  // namespace vesk::testing
