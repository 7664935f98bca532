#pragma once
// Test support for the real window: a private Xvfb display, WebKitWebDriver on a
// loopback port and a W3C WebDriver client for it. Each object is used by one thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/process.hpp"

namespace vesk::testing {

// A minimal HTTP/1.1 exchange with 127.0.0.1:port; the answer's status and body.
struct LoopbackAnswer {
  int status = 0;
  std::string body;
};
[[nodiscard]] std::expected<LoopbackAnswer, std::string> loopback_request(
    std::uint16_t port, std::string_view method, std::string_view path, std::string_view body,
    std::chrono::milliseconds timeout = std::chrono::seconds(120));

// An X server of its own for the duration of a test.
class XvfbDisplay {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<XvfbDisplay>, std::string> start();
  ~XvfbDisplay();
  const std::string& name() const { return name_; }  // ":N"

 private:
  std::unique_ptr<platform::Process> server_;
  std::string name_;
};

// The environment children get: the display, a private home and data folder.
std::vector<std::string> window_test_env(const std::string& display, const std::filesystem::path& home);

class WebDriverSession;

class WebDriver {
 public:
  [[nodiscard]] static std::expected<std::unique_ptr<WebDriver>, std::string> start(std::vector<std::string> env);
  ~WebDriver();
  // Starts `binary` with `args` under automation and opens a session on its window.
  [[nodiscard]] std::expected<std::unique_ptr<WebDriverSession>, std::string> open(
      const std::string& binary, std::vector<std::string> args,
      std::chrono::milliseconds timeout = std::chrono::seconds(120));
  std::uint16_t port() const { return port_; }

 private:
  std::unique_ptr<platform::Process> driver_;
  std::uint16_t port_ = 0;
};

class WebDriverSession {
 public:
  WebDriverSession(std::uint16_t port, std::string id) : port_(port), id_(std::move(id)) {}
  ~WebDriverSession();

  // A command on this session: the "value" of the answer, or the WebDriver error text.
  [[nodiscard]] std::expected<nlohmann::json, std::string> command(std::string_view method, std::string_view path,
                                                                   const nlohmann::json& body = nullptr);
  [[nodiscard]] std::expected<nlohmann::json, std::string> execute(std::string_view script,
                                                                   nlohmann::json args = nlohmann::json::array());
  [[nodiscard]] std::expected<nlohmann::json, std::string> execute_async(std::string_view script,
                                                                         nlohmann::json args = nlohmann::json::array());
  // Polls a script until it returns a truthy value.
  [[nodiscard]] std::expected<nlohmann::json, std::string> wait_for(std::string_view script,
                                                                    std::chrono::milliseconds timeout);
  void forget() { closed_ = true; }  // the window was closed: nothing to delete

 private:
  std::uint16_t port_;
  std::string id_;
  bool closed_ = false;
};

// Reads a PNG and answers the RGB of one pixel.
struct Rgb {
  int r = 0, g = 0, b = 0;
};
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // row-major, 3 bytes a pixel
  Rgb at(int x, int y) const;
};
[[nodiscard]] std::expected<DecodedImage, std::string> decode_png(const std::vector<std::uint8_t>& png);

// True once the process with this pid has ended (gone or a zombie).
bool process_ended(std::uint32_t pid);

}  // namespace vesk::testing
