#include "webshell/plugin_args.hpp"

namespace vesk::webshell {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string missing_key_text(std::string_view command, std::string_view key) {
  return invalid_args_text(command, key,
                           "command " + std::string(command) + " missing required key " + std::string(key));
}

std::string bytes_payload_text(std::string_view command, std::string_view key) {
  return invalid_args_text(command, key,
                           "command " + std::string(command) + " expected a value for key " + std::string(key) +
                               " but the IPC call used a bytes payload");
}

namespace {

const nlohmann::json* lookup(const Invocation& call, std::string_view key) {
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  if (!args || !args->is_object()) return nullptr;
  auto it = args->find(key);
  return it == args->end() ? nullptr : &*it;
}

std::string not_a_string(std::string_view command, std::string_view key, const nlohmann::json& value) {
  return invalid_args_text(command, key, "invalid type: " + std::string(value.type_name()) + ", expected a string");
}

}  // namespace

std::expected<std::string, std::string> string_arg(const Invocation& call, std::string_view command,
                                                   std::string_view key) {
  if (std::holds_alternative<Bytes>(call.payload)) return std::unexpected(bytes_payload_text(command, key));
  const nlohmann::json* value = lookup(call, key);
  if (!value) return std::unexpected(missing_key_text(command, key));
  if (!value->is_string()) return std::unexpected(not_a_string(command, key, *value));
  return value->get<std::string>();
}

std::expected<std::optional<std::string>, std::string> optional_string_arg(const Invocation& call,
                                                                           std::string_view command,
                                                                           std::string_view key) {
  if (std::holds_alternative<Bytes>(call.payload)) return std::unexpected(bytes_payload_text(command, key));
  const nlohmann::json* value = lookup(call, key);
  if (!value || value->is_null()) return std::optional<std::string>{};
  if (!value->is_string()) return std::unexpected(not_a_string(command, key, *value));
  return std::optional<std::string>(value->get<std::string>());
}

const nlohmann::json& option_of(const Invocation& call, std::string_view key) {
  static const nlohmann::json none;
  const nlohmann::json* options = lookup(call, "options");
  if (!options || !options->is_object()) return none;
  auto it = options->find(key);
  return it == options->end() ? none : *it;
}

std::expected<std::filesystem::path, std::string> base_directory(const AppHandle& app, const nlohmann::json& code) {
  if (!code.is_number_integer() || code.get<std::int64_t>() != std::int64_t{base_dir_app_data})
    return std::unexpected("unknown path");
  return app.app_data_dir;
}

std::expected<std::filesystem::path, std::string> plugin_path(const Invocation& call, std::string_view command) {
  auto path = string_arg(call, command, "path");
  if (!path) return std::unexpected(path.error());
  if (path->find('\0') != std::string::npos) return std::unexpected("invalid path: " + *path);
  const nlohmann::json& base = option_of(call, "baseDir");
  if (base.is_null()) {
    std::filesystem::path absolute(*path);
    if (!absolute.is_absolute()) return std::unexpected("forbidden path: " + *path);
    return absolute;
  }
  auto folder = base_directory(call.app, base);
  if (!folder) return std::unexpected(folder.error());
  std::filesystem::path relative(*path);
  if (relative.is_absolute()) return std::unexpected("forbidden path: " + *path);
  return *folder / relative;
}

}  // namespace vesk::webshell
