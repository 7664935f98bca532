#include "window_driver.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "common/base64.hpp"
#include "support/proc_file.hpp"

namespace vesk::testing {

namespace {

std::expected<int, std::string> connect_loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(std::string("socket: ") + std::strerror(errno));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    std::string text = std::string("connect: ") + std::strerror(errno);
    ::close(fd);
    return std::unexpected(text);
  }
  return fd;
}

std::uint16_t free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

std::expected<nlohmann::json, std::string> value_of(const std::expected<LoopbackAnswer, std::string>& answer) {
  if (!answer) return std::unexpected(answer.error());
  nlohmann::json body = nlohmann::json::parse(answer->body, nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("value"))
    return std::unexpected("unexpected WebDriver answer: " + answer->body.substr(0, 300));
  const nlohmann::json& value = body.at("value");
  if (answer->status != 200) {
    std::string error = value.is_object() && value.contains("error") ? value.at("error").dump() : "";
    std::string message = value.is_object() && value.contains("message") ? value.at("message").dump() : "";
    return std::unexpected("WebDriver " + std::to_string(answer->status) + " " + error + " " + message);
  }
  return value;
}

}  // namespace

std::expected<LoopbackAnswer, std::string> loopback_request(std::uint16_t port, std::string_view method,
                                                            std::string_view path, std::string_view body,
                                                            std::chrono::milliseconds timeout) {
  auto fd = connect_loopback(port);
  if (!fd) return std::unexpected(fd.error());
  std::ostringstream request;
  request << method << " " << path << " HTTP/1.1\r\nHost: 127.0.0.1:" << port
          << "\r\nConnection: close\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " << body.size()
          << "\r\n\r\n"
          << body;
  std::string text = request.str();
  for (std::size_t sent = 0; sent < text.size();) {
    ssize_t n = ::send(*fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) {
      ::close(*fd);
      return std::unexpected("send failed");
    }
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[65536];
  for (;;) {
    pollfd waiting{*fd, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) {
      ::close(*fd);
      return std::unexpected("no answer from the WebDriver");
    }
    ssize_t n = ::recv(*fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(*fd);
  auto head_end = answer.find("\r\n\r\n");
  if (head_end == std::string::npos || answer.size() < 12) return std::unexpected("malformed HTTP answer");
  LoopbackAnswer result;
  result.status = std::atoi(answer.substr(9, 3).c_str());
  std::string head = answer.substr(0, head_end);
  std::string rest = answer.substr(head_end + 4);
  // The driver answers with Content-Length or chunks.
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("transfer-encoding: chunked") != std::string::npos) {
    std::string decoded;
    std::size_t at = 0;
    while (at < rest.size()) {
      std::size_t line_end = rest.find("\r\n", at);
      if (line_end == std::string::npos) break;
      std::size_t size = std::stoul(rest.substr(at, line_end - at), nullptr, 16);
      if (size == 0) break;
      decoded += rest.substr(line_end + 2, size);
      at = line_end + 2 + size + 2;
    }
    result.body = decoded;
  } else {
    result.body = rest;
  }
  return result;
}

std::expected<std::unique_ptr<XvfbDisplay>, std::string> XvfbDisplay::start() {
  platform::ProcessSpec process_spec;
  process_spec.program = "/usr/bin/Xvfb";
  process_spec.args = {"-displayfd", "1", "-screen", "0", "1920x1200x24", "-nolisten", "tcp", "-noreset"};
  process_spec.stdout_mode = platform::StreamMode::pipe;
  auto process = platform::start_process(process_spec);
  if (!process) return std::unexpected(process.error());
  auto display = std::unique_ptr<XvfbDisplay>(new XvfbDisplay());
  display->server_ = std::move(*process);
  std::string number;
  int fd = display->server_->stdout_fd();
  for (;;) {
    pollfd waiting{fd, POLLIN, 0};
    if (::poll(&waiting, 1, 20'000) <= 0) return std::unexpected("Xvfb did not report its display");
    char c = 0;
    ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return std::unexpected("Xvfb ended before it reported its display");
    if (c == '\n') break;
    number += c;
  }
  display->name_ = ":" + number;
  return display;
}

XvfbDisplay::~XvfbDisplay() {
  if (server_) {
    ::kill(static_cast<pid_t>(server_->pid()), SIGTERM);
    (void)server_->wait();
  }
}

std::vector<std::string> window_test_env(const std::string& display, const std::filesystem::path& home) {
  std::filesystem::create_directories(home / "runtime");
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
  std::vector<std::string> env = {
      "DISPLAY=" + display,
      "HOME=" + home.string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CACHE_HOME=" + (home / "cache").string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
      "GDK_BACKEND=x11",
      "NO_AT_BRIDGE=1",
      "LANG=C.UTF-8",
      "PATH=/usr/bin:/bin",
  };
  return env;
}

std::expected<std::unique_ptr<WebDriver>, std::string> WebDriver::start(std::vector<std::string> env) {
  // The port is free when chosen, but a test running beside this one can take it before the driver
  // binds it; the driver then ends at once, and another port is tried.
  for (int start = 0; start < 5; ++start) {
    auto driver = std::unique_ptr<WebDriver>(new WebDriver());
    driver->port_ = free_port();
    platform::ProcessSpec process_spec;
    process_spec.program = "/usr/bin/WebKitWebDriver";
    process_spec.args = {"--port=" + std::to_string(driver->port_)};
    process_spec.env = env;
    process_spec.stdout_mode = platform::StreamMode::null;
    process_spec.stderr_mode = platform::StreamMode::inherit;
    auto process = platform::start_process(process_spec);
    if (!process) return std::unexpected(process.error());
    driver->driver_ = std::move(*process);
    bool ended = false;
    for (int attempt = 0; attempt < 100 && !ended; ++attempt) {
      auto exited = driver->driver_->try_wait();
      if (!exited || exited->has_value()) {
        ended = true;
        break;
      }
      if (auto status = loopback_request(driver->port_, "GET", "/status", ""); status && status->status == 200)
        return driver;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!ended) return std::unexpected("WebKitWebDriver did not start listening");
    driver->driver_.reset();
  }
  return std::unexpected("WebKitWebDriver could not listen on any of five free ports");
}

WebDriver::~WebDriver() {
  if (driver_) {
    ::kill(static_cast<pid_t>(driver_->pid()), SIGTERM);
    (void)driver_->wait();
  }
}

std::expected<std::unique_ptr<WebDriverSession>, std::string> WebDriver::open(const std::string& binary,
                                                                              std::vector<std::string> args,
                                                                              std::chrono::milliseconds timeout) {
  nlohmann::json capabilities = {
      {"capabilities", {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", args}}}}}}}};
  auto value = value_of(loopback_request(port_, "POST", "/session", capabilities.dump(), timeout));
  if (!value) return std::unexpected(value.error());
  if (!value->is_object() || !value->contains("sessionId")) return std::unexpected("no session id: " + value->dump());
  return std::make_unique<WebDriverSession>(port_, value->at("sessionId").get<std::string>());
}

WebDriverSession::~WebDriverSession() {
  if (!closed_) (void)loopback_request(port_, "DELETE", "/session/" + id_, "");
}

std::expected<nlohmann::json, std::string> WebDriverSession::command(std::string_view method, std::string_view path,
                                                                     const nlohmann::json& body) {
  std::string text = body.is_null() ? (method == "POST" ? "{}" : "") : body.dump();
  return value_of(loopback_request(port_, method, "/session/" + id_ + std::string(path), text));
}

std::expected<nlohmann::json, std::string> WebDriverSession::execute(std::string_view script, nlohmann::json args) {
  return command("POST", "/execute/sync", {{"script", script}, {"args", std::move(args)}});
}

std::expected<nlohmann::json, std::string> WebDriverSession::execute_async(std::string_view script,
                                                                           nlohmann::json args) {
  return command("POST", "/execute/async", {{"script", script}, {"args", std::move(args)}});
}

std::expected<nlohmann::json, std::string> WebDriverSession::wait_for(std::string_view script,
                                                                      std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string last = "never evaluated";
  while (std::chrono::steady_clock::now() < deadline) {
    auto value = execute(script);
    if (value && !value->is_null() && *value != false && *value != "") return value;
    last = value ? value->dump() : value.error();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::unexpected("timed out waiting for `" + std::string(script) + "`: " + last);
}

Rgb DecodedImage::at(int x, int y) const {
  std::size_t offset = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                       3;
  return Rgb{rgb[offset], rgb[offset + 1], rgb[offset + 2]};
}

std::expected<DecodedImage, std::string> decode_png(const std::vector<std::uint8_t>& png) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GError* error = nullptr;
  if (!gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error) || !gdk_pixbuf_loader_close(loader, &error)) {
    std::string text = error ? error->message : "cannot decode the PNG";
    if (error) g_error_free(error);
    g_object_unref(loader);
    return std::unexpected(text);
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  DecodedImage image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  image.rgb.reserve(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      for (int c = 0; c < 3; ++c) image.rgb.push_back(pixels[y * stride + x * channels + c]);
  g_object_unref(loader);
  return image;
}

bool process_ended(std::uint32_t pid) {
  const std::string line = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  auto close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' || line[close + 2] == 'X';
}

}  // namespace vesk::testing
