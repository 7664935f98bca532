#include "platform/app_data.hpp"

namespace vesk::platform {

namespace {

std::optional<std::filesystem::path> absolute_variable(const EnvLookup& env, std::string_view name) {
  auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  std::filesystem::path path(*value);
  // A relative value is invalid by the base-directory rules and must be ignored.
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

}  // namespace

std::expected<std::filesystem::path, std::string> roaming_data_dir(const EnvLookup& env) {
  if (auto data_home = absolute_variable(env, "XDG_DATA_HOME")) return *data_home;
  if (auto home = absolute_variable(env, "HOME")) return *home / ".local" / "share";
  return std::unexpected(std::string(unknown_path_text));
}

std::expected<std::filesystem::path, std::string> app_data_dir(std::string_view identifier, const EnvLookup& env) {
  auto base = roaming_data_dir(env);
  if (!base) return std::unexpected(base.error());
  return *base / std::filesystem::path(std::string(identifier));
}

}  // namespace vesk::platform
