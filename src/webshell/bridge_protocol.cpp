#include "webshell/bridge_protocol.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/base64.hpp"

namespace vesk::webshell {

namespace {

constexpr std::string_view script_template = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.vesk;
  if (!channel || Object.prototype.hasOwnProperty.call(window, '__VESK__')) return;
  const token = '@TOKEN@';
  const post = channel.postMessage.bind(channel);
  const textOf = (error) => {
    if (typeof error === 'string') return error;
    if (error && typeof error.message === 'string') return error.message;
    return String(error);
  };
  const toBase64 = (bytes) => {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  };
  const fromBase64 = (text) => {
    const binary = atob(text);
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes.buffer;
  };
  const invoke = (name, args) => new Promise((resolve, reject) => {
    let message;
    try {
      if (typeof name !== 'string') throw new TypeError('the command name must be a string');
      let kind = 'json';
      let payload;
      if (args instanceof ArrayBuffer) {
        kind = 'bytes';
        payload = toBase64(new Uint8Array(args));
      } else if (ArrayBuffer.isView(args)) {
        kind = 'bytes';
        payload = toBase64(new Uint8Array(args.buffer, args.byteOffset, args.byteLength));
      } else {
        payload = JSON.stringify(args === undefined || args === null ? {} : args);
      }
      message = JSON.stringify({ token, name, kind, payload });
    } catch (error) {
      reject(textOf(error));
      return;
    }
    post(message).then((text) => {
      let reply;
      try {
        reply = JSON.parse(text);
      } catch (error) {
        reject('invalid answer from the shell');
        return;
      }
      if (reply.ok === true) resolve('bytes' in reply ? fromBase64(reply.bytes) : reply.json);
      else reject(String(reply.error));
    }, (error) => reject(textOf(error)));
  });
  Object.defineProperty(window, '__VESK__', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

}  // namespace

std::string bridge_script(std::string_view token) {
  std::string script(script_template);
  constexpr std::string_view marker = "@TOKEN@";
  script.replace(script.find(marker), marker.size(), token);
  return script;
}

std::expected<BridgeMessage, std::string> parse_bridge_message(std::string_view text, std::string_view token) {
  nlohmann::json message = nlohmann::json::parse(text, nullptr, false);
  if (message.is_discarded() || !message.is_object()) return std::unexpected("malformed bridge message");
  auto field = [&](const char* key) -> const std::string* {
    auto it = message.find(key);
    return it != message.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  const std::string* sent_token = field("token");
  const std::string* name = field("name");
  const std::string* kind = field("kind");
  const std::string* payload = field("payload");
  if (!sent_token || *sent_token != token) return std::unexpected("bridge message from an unknown sender");
  if (!name || !kind || !payload) return std::unexpected("malformed bridge message");
  BridgeMessage result;
  result.name = *name;
  if (*kind == "json") {
    nlohmann::json args = nlohmann::json::parse(*payload, nullptr, false);
    if (args.is_discarded()) return std::unexpected("malformed bridge message arguments");
    result.payload = std::move(args);
  } else if (*kind == "bytes") {
    auto bytes = base64_decode(*payload);
    if (!bytes) return std::unexpected("malformed bridge message bytes");
    result.payload = std::move(*bytes);
  } else {
    return std::unexpected("malformed bridge message kind");
  }
  return result;
}

std::string reply_envelope(const Answer& answer) {
  switch (answer.kind) {
    case Answer::Kind::json: return R"({"ok":true,"json":)" + answer.text + "}";
    case Answer::Kind::bytes: return R"({"ok":true,"bytes":")" + base64_encode(answer.bytes) + R"("})";
    case Answer::Kind::rejection: break;
  }
  nlohmann::json text = answer.text;
  return R"({"ok":false,"error":)" + text.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "}";
}

std::expected<std::string, std::string> make_bridge_token() {
  unsigned char random[16];
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::string("cannot open /dev/urandom: ") + std::strerror(errno));
  std::size_t got = 0;
  while (got < sizeof random) {
    ssize_t n = ::read(fd, random + got, sizeof random - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      return std::unexpected("cannot read /dev/urandom");
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  static constexpr char hex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : random) {
    token += hex[byte >> 4];
    token += hex[byte & 15];
  }
  return token;
}

}  // namespace vesk::webshell
