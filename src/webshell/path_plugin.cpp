#include "webshell/path_plugin.hpp"

#include <filesystem>

#include "webshell/plugin_args.hpp"

namespace vesk::webshell {

namespace {

void resolve_directory(Invocation& call) {
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  const nlohmann::json none;
  const nlohmann::json& directory = args && args->is_object() && args->contains("directory") ? args->at("directory")
                                                                                             : none;
  auto folder = base_directory(call.app, directory);
  if (!folder) return call.reply.reject(folder.error());
  auto relative = optional_string_arg(call, "resolve_directory", "path");
  if (!relative) return call.reply.reject(relative.error());
  std::filesystem::path result = *folder;
  if (*relative && !(*relative)->empty()) result /= **relative;
  call.reply.resolve(result.string());
}

void join(Invocation& call) {
  const auto* args = std::get_if<nlohmann::json>(&call.payload);
  if (!args || !args->is_object() || !args->contains("paths") || !args->at("paths").is_array())
    return call.reply.reject(missing_key_text("join", "paths"));
  std::filesystem::path result;
  for (const nlohmann::json& part : args->at("paths")) {
    if (!part.is_string())
      return call.reply.reject(
          invalid_args_text("join", "paths", "invalid type: " + std::string(part.type_name()) + ", expected a string"));
    result /= part.get<std::string>();
  }
  call.reply.resolve(result.string());
}

}  // namespace

bool PathPlugin::handle(std::string_view command, const CommandScope*, Invocation& call) {
  if (command == "resolve_directory") {
    resolve_directory(call);
    return true;
  }
  if (command == "join") {
    join(call);
    return true;
  }
  return false;
}

}  // namespace vesk::webshell
