#pragma once
// The application's self-update: the updater plugin (its settings come from the
// configuration when the application is built), the check against the signed update
// manifest and the install of a verified update.
//
// check_vesk_update and install_vesk_update block: the dispatcher runs them on a worker
// thread. Thread-safe; the settings are set once while the application is built.
//
// Linux installer form: the update file is a self-contained installer program (an
// executable, e.g. a shell-script installer) that is verified, written to a private
// 0700 folder under the temporary folder, made executable and started with no arguments
// and a cleared environment (display, locale and home kept); this process then ends with 0.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "routines/http_client.hpp"
#include "shell/command_entry.hpp"
#include "webshell/invocation.hpp"
#include "webshell/plugin.hpp"

namespace vesk::shell {

inline constexpr std::string_view update_busy_text = "runtime_busy";
inline constexpr std::string_view update_changed_text = "update_changed";

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a minisign public-key file
  bool require_signed_version = true;
};

// Reads the updater plugin's settings section {"endpoints", "pubkey", "requireSignedVersion"}.
[[nodiscard]] std::expected<UpdaterSettings, std::string> updater_settings_from_json(const nlohmann::json& section);

// An update on offer, as the manifest names it for this platform.
struct UpdateOffer {
  std::string version;
  std::string url;
  std::string signature;  // base64 of the minisign signature file
};

// Everything an update needs beyond the settings; tests replace the parts that touch
// the network wiring, the installer start and the process exit.
struct UpdaterEnvironment {
  UpdaterSettings settings;
  std::string current_version;  // the application's own version
  std::chrono::milliseconds request_timeout{60'000};
  std::optional<routines::TestTransport> test_transport;
  std::filesystem::path temp_root;  // empty: the system's temporary folder
  // Starts the verified installer (already written, executable). Default: PosixProcess.
  std::function<std::expected<void, std::string>(const std::filesystem::path& installer)> start_installer;
  // Ends the application after the installer started. Default: std::_Exit(0).
  std::function<void()> exit_process;
};

// Platform name this build looks for in a manifest's "platforms" map.
std::string_view update_platform_key();

class Updater {
 public:
  explicit Updater(UpdaterEnvironment environment);

  // The manifest's offer when it is newer than the running version; none otherwise.
  [[nodiscard]] std::expected<std::optional<UpdateOffer>, std::string> check() const;
  // Downloads, verifies and starts the installer, then ends the process (never returns
  // normally with the default exit); returns only on failure or with a test exit.
  [[nodiscard]] std::expected<void, std::string> download_and_install(const UpdateOffer& offer) const;

  [[nodiscard]] const UpdaterEnvironment& environment() const { return environment_; }

 private:
  UpdaterEnvironment environment_;
};

// The updater plugin: registered third; keeps its settings for the commands below. It
// offers the page no command of its own.
class UpdaterPlugin final : public webshell::Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "updater"; }
  [[nodiscard]] std::expected<void, std::string> initialize(const webshell::PluginSetup& setup) override;
  bool handle(std::string_view, const webshell::CommandScope*, webshell::Invocation&) override { return false; }
};

// The environment the commands use: the plugin's settings with production defaults.
// Tests install their own (set_updater_environment) before calling the commands.
void set_updater_environment(UpdaterEnvironment environment);
[[nodiscard]] std::expected<UpdaterEnvironment, std::string> current_updater_environment();

// The command bodies: the offered version or none; and the install (busy flag, runtime
// lock, re-check against expected_version, download, verification, installer start).
[[nodiscard]] std::expected<std::optional<std::string>, std::string> check_vesk_update(const webshell::AppHandle& app);
[[nodiscard]] std::expected<void, std::string> install_vesk_update(const webshell::AppHandle& app,
                                                                   const std::string& expected_version);

// The dispatcher's entries for the two commands: `check_vesk_update` {app} answering the
// offered version or null, and `install_vesk_update` {app, expectedVersion} answering null.
[[nodiscard]] std::vector<CommandEntry> update_commands();

// The exit step: removes the private folders (and the partial files in them) of update
// downloads that have not finished. A download still running then fails; nothing is started.
void remove_unfinished_update_downloads() noexcept;

}  // namespace vesk::shell
