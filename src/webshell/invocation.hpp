#pragma once
// One call of a named command from the page, as the web-view shell hands it to a
// command handler. Thread-safe to move between threads; a Reply answers exactly once.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace vesk::webshell {

using Bytes = std::vector<std::uint8_t>;

// What a command handler may know of the application that received the call.
// A plain value so handlers can be tested without a window.
struct AppHandle {
  std::string identifier;
  // The application's data folder (roaming application data + identifier), resolved
  // once at start; holds the path-resolution error text when it could not be resolved.
  std::expected<std::filesystem::path, std::string> app_data_dir;
  // Asks the event loop to end the application with this exit code. Safe from any thread.
  std::function<void(int exit_code)> request_exit;
};

// The answer of one call: a JSON value, raw bytes, or a rejection carrying a text.
struct Answer {
  enum class Kind { json, bytes, rejection };
  Kind kind = Kind::rejection;
  std::string text;  // JSON text for json; the error text itself for rejection
  Bytes bytes;       // for bytes
};

// Answers a call exactly once. Move-only; the first answer wins and later ones are
// ignored. A Reply destroyed without an answer rejects the call, so no call can hang.
class Reply {
 public:
  using Sink = std::function<void(Answer)>;
  explicit Reply(Sink sink);
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply();

  void resolve_json(std::string json_text);
  void resolve(const nlohmann::ordered_json& value);  // serialises; a serialiser failure rejects
  void resolve_bytes(Bytes bytes);
  void reject(std::string text);
  [[nodiscard]] bool answered() const;

 private:
  void send(Answer answer);
  std::shared_ptr<struct ReplyState> state_;
};

struct Invocation {
  std::string command;
  std::variant<nlohmann::json, Bytes> payload;  // the page sends an object, {} when it passes none
  AppHandle app;
  Reply reply;
};

// A handler returns true when the call is its own (it has answered or will answer) and
// false when it does not know the name; then it must leave the call untouched.
using CommandHandler = std::function<bool(Invocation& call)>;

}  // namespace vesk::webshell
