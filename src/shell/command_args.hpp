#pragma once
// Decoding of one command's arguments from the page's call, with the bridge's texts:
//   "invalid args `{key}` for command `{command}`: {reason}", where the reason is
//   "command {command} missing required key {key}", the JSON reader's description of a type
//   mismatch, or "command {command} expected a value for key {key} but the IPC call used a
//   bytes payload". Optional kinds take an absent key and null alike as none.
// Pure functions of the call; thread-safe.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <nlohmann/json.hpp>

#include "webshell/invocation.hpp"

namespace vesk::shell {

// What a command body may read of its call.
struct CommandCall {
  std::string_view command;
  const std::variant<nlohmann::json, webshell::Bytes>* payload = nullptr;
  const webshell::AppHandle* app = nullptr;
};

namespace arg {

// The application handle of the calling window; never read from the arguments.
struct App {
  using value_type = webshell::AppHandle;
  [[nodiscard]] std::expected<value_type, std::string> decode(const CommandCall& call) const;
};
struct Boolean {
  std::string_view key;
  using value_type = bool;
  [[nodiscard]] std::expected<value_type, std::string> decode(const CommandCall& call) const;
};
struct U32 {
  std::string_view key;
  using value_type = std::uint32_t;
  [[nodiscard]] std::expected<value_type, std::string> decode(const CommandCall& call) const;
};
struct String {
  std::string_view key;
  using value_type = std::string;
  [[nodiscard]] std::expected<value_type, std::string> decode(const CommandCall& call) const;
};
struct OptionalBoolean {
  std::string_view key;
  using value_type = std::optional<bool>;
  [[nodiscard]] std::expected<value_type, std::string> decode(const CommandCall& call) const;
};
struct OptionalString {
  std::string_view key;
  using value_type = std::optional<std::string>;
  [[nodiscard]] std::expected<value_type, std::string> decode(const CommandCall& call) const;
};

inline constexpr App app{};
constexpr Boolean boolean(std::string_view key) { return {key}; }
constexpr U32 u32(std::string_view key) { return {key}; }
constexpr String string(std::string_view key) { return {key}; }
constexpr OptionalBoolean optional_boolean(std::string_view key) { return {key}; }
constexpr OptionalString optional_string(std::string_view key) { return {key}; }

}  // namespace arg

// Decodes the arguments in the order given; the first failure is the answer and the later ones
// are not looked at.
template <class... Decoders>
[[nodiscard]] std::expected<std::tuple<typename Decoders::value_type...>, std::string> decode_arguments(
    const CommandCall& call, const Decoders&... decoders) {
  std::optional<std::string> failure;
  auto one = [&]<class Decoder>(const Decoder& decoder) -> typename Decoder::value_type {
    if (failure) return {};
    auto value = decoder.decode(call);
    if (!value) {
      failure = std::move(value.error());
      return {};
    }
    return std::move(*value);
  };
  // A braced list is evaluated left to right, which gives the table order.
  std::tuple<typename Decoders::value_type...> values{one(decoders)...};
  if (failure) return std::unexpected(std::move(*failure));
  return values;
}

}  // namespace vesk::shell
