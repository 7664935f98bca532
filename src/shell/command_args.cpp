#include "shell/command_args.hpp"

#include "common/json_record.hpp"
#include "webshell/plugin_args.hpp"

namespace vesk::shell::arg {

namespace {

using webshell::invalid_args_text;

// The member for `key`: none when absent; fails for a bytes payload. A non-object has no keys.
std::expected<const nlohmann::json*, std::string> look_up(const CommandCall& call, std::string_view key) {
  if (call.payload == nullptr) return nullptr;
  if (std::holds_alternative<webshell::Bytes>(*call.payload)) {
    return std::unexpected(webshell::bytes_payload_text(call.command, key));
  }
  const auto& arguments = std::get<nlohmann::json>(*call.payload);
  if (!arguments.is_object()) return nullptr;
  const auto found = arguments.find(key);
  if (found == arguments.end()) return nullptr;
  return &*found;
}

template <class Convert>
auto required(const CommandCall& call, std::string_view key, Convert convert)
    -> std::expected<typename std::invoke_result_t<Convert, const nlohmann::json&>::value_type, std::string> {
  auto member = look_up(call, key);
  if (!member) return std::unexpected(std::move(member.error()));
  if (*member == nullptr) return std::unexpected(webshell::missing_key_text(call.command, key));
  auto value = convert(**member);
  if (!value) return std::unexpected(invalid_args_text(call.command, key, value.error()));
  return std::move(*value);
}

template <class Convert>
auto optional(const CommandCall& call, std::string_view key, Convert convert)
    -> std::expected<std::optional<typename std::invoke_result_t<Convert, const nlohmann::json&>::value_type>,
                     std::string> {
  using Value = typename std::invoke_result_t<Convert, const nlohmann::json&>::value_type;
  auto member = look_up(call, key);
  if (!member) return std::unexpected(std::move(member.error()));
  if (*member == nullptr || (*member)->is_null()) return std::optional<Value>{};
  auto value = convert(**member);
  if (!value) return std::unexpected(invalid_args_text(call.command, key, value.error()));
  return std::optional<Value>{std::move(*value)};
}

}  // namespace

std::expected<webshell::AppHandle, std::string> App::decode(const CommandCall& call) const {
  if (call.app == nullptr) return webshell::AppHandle{};
  return *call.app;
}

std::expected<bool, std::string> Boolean::decode(const CommandCall& call) const {
  return required(call, key, json::value_as_bool);
}

std::expected<std::uint32_t, std::string> U32::decode(const CommandCall& call) const {
  return required(call, key, json::value_as_u32);
}

std::expected<std::string, std::string> String::decode(const CommandCall& call) const {
  return required(call, key, json::value_as_string);
}

std::expected<std::optional<bool>, std::string> OptionalBoolean::decode(const CommandCall& call) const {
  return optional(call, key, json::value_as_bool);
}

std::expected<std::optional<std::string>, std::string> OptionalString::decode(const CommandCall& call) const {
  return optional(call, key, json::value_as_string);
}

}  // namespace vesk::shell::arg
