#include "shell/vesk_update.hpp"

#include <mutex>

#include "common/minisign.hpp"
#include "vesk/app_identity.hpp"

namespace vesk::shell {

namespace {

std::mutex environment_mutex;
std::optional<UpdaterEnvironment> installed_environment;

}  // namespace

std::expected<UpdaterSettings, std::string> updater_settings_from_json(const nlohmann::json& section) {
  if (!section.is_object()) return std::unexpected("the updater has no settings");
  UpdaterSettings settings;
  auto endpoints = section.find("endpoints");
  if (endpoints == section.end() || !endpoints->is_array() || endpoints->empty())
    return std::unexpected("the updater settings name no endpoint");
  for (const nlohmann::json& endpoint : *endpoints) {
    if (!endpoint.is_string()) return std::unexpected("an updater endpoint is not a text");
    settings.endpoints.push_back(endpoint.get<std::string>());
  }
  auto pubkey = section.find("pubkey");
  if (pubkey == section.end() || !pubkey->is_string()) return std::unexpected("the updater settings hold no public key");
  settings.pubkey = pubkey->get<std::string>();
  if (auto key = MinisignPublicKey::parse(settings.pubkey); !key) return std::unexpected(key.error());
  auto require = section.find("requireSignedVersion");
  settings.require_signed_version = require == section.end() || !require->is_boolean() || require->get<bool>();
  return settings;
}

std::expected<void, std::string> UpdaterPlugin::initialize(const webshell::PluginSetup& setup) {
  auto settings = updater_settings_from_json(setup.settings);
  if (!settings) return std::unexpected(settings.error());
  UpdaterEnvironment environment;
  environment.settings = std::move(*settings);
  environment.current_version = setup.config.version;
  set_updater_environment(std::move(environment));
  return {};
}

void set_updater_environment(UpdaterEnvironment environment) {
  std::lock_guard lock(environment_mutex);
  installed_environment = std::move(environment);
}

std::expected<UpdaterEnvironment, std::string> current_updater_environment() {
  std::lock_guard lock(environment_mutex);
  if (!installed_environment) return std::unexpected("the updater is not configured");
  return *installed_environment;
}

}  // namespace vesk::shell
