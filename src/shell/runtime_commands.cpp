#include "shell/runtime_commands.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "routines/runtime_root.hpp"
#include "runtime/inline_commands.hpp"
#include "runtime/java_probe.hpp"
#include "runtime/launch_check.hpp"
#include "runtime/play_command.hpp"
#include "runtime/runtime_status.hpp"
#include "runtime/session_commands.hpp"

namespace vesk::shell {
namespace {

// Answers a body's value through `to_json`, or its error text.
template <class T, class ToJson>
CommandResult answer_with(std::expected<T, std::string> result, ToJson to_json) {
  if (!result) return std::unexpected(std::move(result.error()));
  return to_json(*result);
}

// A command whose only argument is the application handle and whose body needs the root.
template <class Body>
CommandEntry root_command(std::string name, Body body) {
  return CommandEntry{std::move(name), CommandRuns::blocking_pool, true, std::nullopt,
                      with_arguments(
                          [body = std::move(body)](const webshell::AppHandle& app) -> CommandResult {
                            auto root = routines::runtime_root(app.app_data_dir);
                            if (!root) return std::unexpected(std::move(root.error()));
                            return body(*root);
                          },
                          arg::app)};
}

CommandEntry save_ram_command() {
  return CommandEntry{"runtime_save_ram", CommandRuns::blocking_pool, true, std::nullopt,
                      with_arguments(
                          [](const webshell::AppHandle& app, std::uint32_t ram_mb) -> CommandResult {
                            // The range comes first: nothing is resolved or touched for a bad value.
                            if (auto checked = runtime::check_ram_setting(ram_mb); !checked)
                              return std::unexpected(std::move(checked.error()));
                            auto root = routines::runtime_root(app.app_data_dir);
                            if (!root) return std::unexpected(std::move(root.error()));
                            return answer_with(runtime::save_ram_setting(*root, ram_mb), runtime::runtime_status_json);
                          },
                          arg::app, arg::u32("ramMb"))};
}

CommandEntry play_command() {
  return CommandEntry{
      "runtime_play", CommandRuns::blocking_pool, true, std::nullopt,
      with_arguments(
          [](const webshell::AppHandle& app, std::string session, std::optional<bool> installed_profile,
             std::optional<bool> managed_cindral, std::optional<std::string> server_slug) -> CommandResult {
            auto root = routines::runtime_root(app.app_data_dir);
            if (!root) return std::unexpected(std::move(root.error()));
            const runtime::PlayRequest request{std::move(session), installed_profile.value_or(false),
                                               managed_cindral.value_or(false), std::move(server_slug)};
            return answer_with(runtime::run_play_session(*root, request), runtime::game_session_json);
          },
          arg::app, arg::string("session"), arg::optional_boolean("installedProfile"),
          arg::optional_boolean("managedCindral"), arg::optional_string("serverSlug"))};
}

CommandEntry selected_version_command() {
  return CommandEntry{"runtime_selected_version", CommandRuns::in_place, true, std::nullopt,
                      with_arguments(
                          [](const webshell::AppHandle& app, const std::string& slug) -> CommandResult {
                            auto version = runtime::selected_instance_version(routines::runtime_root(app.app_data_dir),
                                                                              slug);
                            if (!version) return std::unexpected(std::move(version.error()));
                            return value_or_null(*version);
                          },
                          arg::app, arg::string("slug"))};
}

}  // namespace

std::vector<CommandEntry> runtime_commands() {
  std::vector<CommandEntry> entries;
  entries.push_back(root_command("runtime_status", [](const std::filesystem::path& root) -> CommandResult {
    return runtime::runtime_status_json(runtime::collect_runtime_status(root));
  }));
  entries.push_back(root_command("runtime_prepare", [](const std::filesystem::path& root) -> CommandResult {
    return answer_with(runtime::prepare_runtime(root), runtime::runtime_status_json);
  }));
  entries.push_back(root_command("runtime_install", [](const std::filesystem::path& root) -> CommandResult {
    return answer_with(runtime::run_runtime_install(root), runtime::runtime_status_json);
  }));
  entries.push_back(save_ram_command());
  entries.push_back(root_command("runtime_launch_check", [](const std::filesystem::path& root) -> CommandResult {
    return answer_with(runtime::run_launch_check(root), runtime::launch_check_json);
  }));
  entries.push_back(root_command("runtime_java_probe", [](const std::filesystem::path& root) -> CommandResult {
    return answer_with(runtime::run_java_probe(root), runtime::java_probe_json);
  }));
  entries.push_back(play_command());
  // Reads nothing of its call: the dispatcher drops the arguments unread.
  entries.push_back(CommandEntry{"runtime_session_stop", CommandRuns::blocking_pool, false, std::nullopt,
                                 [](const CommandCall&) -> CommandResult {
                                   return answer_with(runtime::stop_game_session(), runtime::game_session_json);
                                 }});
  entries.push_back(runtime_session_start_command());
  entries.push_back(CommandEntry{"runtime_session_status", CommandRuns::in_place, true, std::nullopt,
                                 [](const CommandCall&) -> CommandResult {
                                   return answer_with(runtime::runtime_session_status(), runtime::game_session_json);
                                 }});
  entries.push_back(CommandEntry{"runtime_install_progress", CommandRuns::in_place, true, std::nullopt,
                                 [](const CommandCall&) -> CommandResult {
                                   return runtime::install_progress_record(runtime::read_install_progress());
                                 }});
  entries.push_back(selected_version_command());
  return entries;
}

}  // namespace vesk::shell
