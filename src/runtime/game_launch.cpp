#include "runtime/game_launch.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/str_cat.hpp"
#include "common/utf8.hpp"
#include "platform/game_platform.hpp"
#include "platform/path_list.hpp"
#include "routines/error_text.hpp"
#include "routines/safe_join.hpp"
#include "runtime/embedded_classes.hpp"
#include "runtime/launch_files.hpp"
#include "runtime/text_replace.hpp"

namespace vesk::runtime {

namespace {

std::unexpected<std::string> fail(std::string_view text) { return std::unexpected(std::string(text)); }

// The platform's display form of a path: lossy where it is not valid Unicode.
std::string display_path(const std::filesystem::path& path) { return decode_utf8_lossy(path.string()); }

std::expected<void, std::string> write_text_file(const std::filesystem::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(routines::io_error_text(std::error_code(errno, std::system_category())));
  return write_and_close(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::expected<void, std::string> expand_all(const std::vector<std::string>& templates,
                                            const LaunchPlaceholders& placeholders, std::vector<std::string>& out) {
  for (const std::string& template_text : templates) {
    auto expanded = expand_launch_argument(template_text, placeholders);
    if (!expanded) return std::unexpected(expanded.error());
    out.push_back(std::move(*expanded));
  }
  return {};
}

// The JVM's arguments stand on its command line, which every process of the user may read:
// no template there may name a secret, and no expansion may bring one in through a value.
std::expected<void, std::string> expand_jvm_arguments(const std::vector<std::string>& templates,
                                                      const LaunchPlaceholders& placeholders,
                                                      std::vector<std::string>& out) {
  LaunchPlaceholders public_only;
  std::vector<std::string_view> secrets;
  for (const auto& entry : placeholders) {
    if (std::ranges::find(secret_placeholders, entry.first) != secret_placeholders.end()) {
      if (!entry.second.empty()) secrets.push_back(entry.second);
    } else {
      public_only.push_back(entry);
    }
  }
  for (const std::string& template_text : templates) {
    for (std::string_view name : secret_placeholders) {
      if (template_text.find("${" + std::string(name) + "}") != std::string::npos)
        return fail(secret_jvm_argument_text);
    }
    auto expanded = expand_launch_argument(template_text, public_only);
    if (!expanded) return std::unexpected(expanded.error());
    for (std::string_view secret : secrets) {
      if (expanded->find(secret) != std::string::npos) return fail(secret_jvm_argument_text);
    }
    out.push_back(std::move(*expanded));
  }
  return {};
}

}  // namespace

std::string launch_version_name(const install::LaunchPlan& plan) {
  if (plan.fabric_version.empty()) return plan.minecraft_version;
  return "fabric-loader-" + plan.fabric_version + "-" + plan.minecraft_version;
}

LaunchPlaceholders launch_placeholders(const install::LaunchPlan& plan, const GameCredentials& credentials,
                                       std::string_view natives_dir, std::string_view classpath) {
  return {
      {"natives_directory", std::string(natives_dir)},
      {"launcher_name", std::string(launcher_name)},
      {"launcher_version", std::string(launcher_version)},
      {"classpath", std::string(classpath)},
      {"auth_player_name", credentials.name},
      {"auth_uuid", credentials.uuid},
      {"auth_access_token", credentials.access_token},
      {"auth_xuid", credentials.xuid},
      {"clientid", credentials.client_id},
      {"user_type", "msa"},
      {"version_type", "release"},
      {"version_name", launch_version_name(plan)},
      {"game_directory", plan.game_dir.string()},
      {"assets_root", plan.assets_dir.string()},
      {"assets_index_name", plan.asset_index},
  };
}

std::expected<std::string, std::string> expand_launch_argument(std::string_view template_text,
                                                               const LaunchPlaceholders& placeholders) {
  std::string text(template_text);
  for (const auto& [name, value] : placeholders) text = replace_all(text, str_cat("${", name, "}"), value);
  if (text.find("${") != std::string::npos) return fail(unsupported_argument_text);
  return text;
}

std::expected<void, std::string> write_bootstrap_class(int fd) {
  return write_and_close(fd, game_bootstrap_class_bytes());
}

std::expected<GameLaunch, std::string> prepare_game_launch(const std::filesystem::path& runtime_root,
                                                           const install::LaunchPlan& plan,
                                                           const GameCredentials& credentials,
                                                           std::optional<std::string_view> server_address) {
  auto stamp = epoch_nanoseconds_text();
  if (!stamp) return std::unexpected(stamp.error());
  auto folder = routines::safe_join(runtime_root, "logs/game-" + std::to_string(::getpid()) + "-" + *stamp);
  if (!folder) return std::unexpected(folder.error());

  GameLaunch launch;
  launch.log_folder = *folder;
  std::error_code error;
  std::filesystem::create_directories(launch.log_folder, error);
  if (error) return std::unexpected(routines::io_error_text(error));

  auto natives = routines::safe_join(launch.log_folder, natives_folder_name);
  if (!natives) return std::unexpected(natives.error());
  if (auto made = create_new_folder(*natives); !made) return std::unexpected(made.error());

  auto log4j = routines::safe_join(launch.log_folder, log4j_file_name);
  if (!log4j) return std::unexpected(log4j.error());
  if (auto written = write_text_file(*log4j, log4j_configuration); !written) return std::unexpected(written.error());

  auto log_path = routines::safe_join(launch.log_folder, game_log_file_name);
  if (!log_path) return std::unexpected(log_path.error());
  auto log_file = SharedLogFile::create_new(*log_path);
  if (!log_file) return std::unexpected(log_file.error());
  launch.log_file_path = *log_path;
  launch.log_file = std::move(*log_file);

  if (!is_valid_utf8(plan.game_dir.string())) return fail(invalid_game_dir_text);
  launch.working_folder = plan.game_dir.string();

  auto class_path = routines::safe_join(launch.log_folder, bootstrap_class_file);
  if (!class_path) return std::unexpected(class_path.error());
  auto class_fd = create_new_file(*class_path);
  if (!class_fd) return std::unexpected(class_fd.error());
  if (auto written = write_bootstrap_class(*class_fd); !written) return std::unexpected(written.error());

  // The bootstrap class is found in the log folder before any library. The game starts on
  // this machine, so the plan's classpath is written in this build's rule.
  const auto rule = platform::game_platform().path_list;
  std::vector<std::string> entries = platform::split_path_list(rule, plan.classpath);
  entries.insert(entries.begin(), launch.log_folder.string());
  auto classpath = platform::join_path_list(rule, entries);
  if (!classpath) return std::unexpected(routines::join_paths_error_text(classpath.error()));

  const std::string natives_text = natives->string();
  if (!is_valid_utf8(natives_text)) return fail(invalid_natives_dir_text);
  if (!is_valid_utf8(*classpath)) return fail(invalid_classpath_text);
  if (!is_valid_utf8(plan.assets_dir.string())) return fail(invalid_assets_dir_text);

  const LaunchPlaceholders placeholders = launch_placeholders(plan, credentials, natives_text, *classpath);

  auto error_file = routines::safe_join(launch.log_folder, jvm_error_file_name);
  if (!error_file) return std::unexpected(error_file.error());
  launch.jvm_arguments = {"-Xms256m", "-Xmx" + std::to_string(plan.ram_mb) + "m",
                          "-XX:ErrorFile=" + display_path(*error_file),
                          "-Dlog4j.configurationFile=" + display_path(*log4j)};
  if (auto expanded = expand_jvm_arguments(plan.jvm_arguments, placeholders, launch.jvm_arguments); !expanded)
    return std::unexpected(expanded.error());
  if (plan.fabric_version.empty()) launch.jvm_arguments.emplace_back(vanilla_property);
  launch.jvm_arguments.emplace_back(bootstrap_class_name);

  if (auto expanded = expand_all(plan.game_arguments, placeholders, launch.game_arguments); !expanded)
    return std::unexpected(expanded.error());
  if (server_address) {
    launch.game_arguments.emplace_back(quick_play_option);
    launch.game_arguments.emplace_back(*server_address);
  }
  launch.java_exe = plan.java_exe;
  return launch;
}

}  // namespace vesk::runtime
