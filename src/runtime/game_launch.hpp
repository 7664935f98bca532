#pragma once
// Preparing one start of the game: a fresh log folder below the runtime root (natives
// folder, logging configuration, "minecraft.log", the bootstrap class), the classpath with
// the log folder first, and the plan's argument templates expanded. Blocking file work on
// the caller's thread; no shared state; thread-safe.

#include <array>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "install/launch_plan.hpp"
#include "runtime/game_credentials.hpp"
#include "runtime/output_capture.hpp"

namespace vesk::runtime {

inline constexpr std::string_view launcher_name = "Wendrel Vesk";
inline constexpr std::string_view launcher_version = "0.1.60";
inline constexpr std::string_view bootstrap_class_name = "PoltaruGameBootstrap";
inline constexpr std::string_view bootstrap_class_file = "PoltaruGameBootstrap.class";
inline constexpr std::string_view game_log_file_name = "minecraft.log";
inline constexpr std::string_view log4j_file_name = "console-log4j.xml";
inline constexpr std::string_view natives_folder_name = "natives";
inline constexpr std::string_view jvm_error_file_name = "jvm-error-%p.log";
inline constexpr std::string_view vanilla_property = "-Dwendrel.vanilla=true";
inline constexpr std::string_view quick_play_option = "--quickPlayMultiplayer";

// The game logs to its standard output, which the output capture reads.
inline constexpr std::string_view log4j_configuration =
    "<Configuration status=\"ERROR\"><Appenders><Console name=\"out\">\n"
    "      <PatternLayout pattern=\"[%d{HH:mm:ss} %level] %msg%n%throwable\"/>\n"
    "      </Console></Appenders><Loggers><Root level=\"info\"><AppenderRef ref=\"out\"/></Root></Loggers>"
    "</Configuration>";

inline constexpr std::string_view unsupported_argument_text = "Nepodporovaný spouštěcí argument";
inline constexpr std::string_view secret_jvm_argument_text = "Spouštěcí argument Javy nesmí obsahovat přístupový token";
// Placeholders whose values are secrets: never expanded into a JVM argument.
inline constexpr std::array<std::string_view, 1> secret_placeholders = {"auth_access_token"};
inline constexpr std::string_view invalid_game_dir_text = "Neplatná cesta hry";
inline constexpr std::string_view invalid_natives_dir_text = "Neplatná cesta knihoven";
inline constexpr std::string_view invalid_classpath_text = "Neplatná classpath";
inline constexpr std::string_view invalid_assets_dir_text = "Neplatná cesta zdrojů";

struct GameLaunch {
  std::filesystem::path log_folder;
  std::filesystem::path log_file_path;      // "minecraft.log"; the session's logPath
  std::shared_ptr<SharedLogFile> log_file;  // shared with both output readers
  std::filesystem::path java_exe;           // the plan's, unchanged
  std::string working_folder;               // the plan's game folder as text
  std::vector<std::string> jvm_arguments;   // in order, the bootstrap class last
  std::vector<std::string> game_arguments;  // sent over the argument channel
};

// (name, value) in the order they are applied.
using LaunchPlaceholders = std::vector<std::pair<std::string, std::string>>;

// The fifteen placeholders of a launch.
[[nodiscard]] LaunchPlaceholders launch_placeholders(const install::LaunchPlan& plan,
                                                     const GameCredentials& credentials, std::string_view natives_dir,
                                                     std::string_view classpath);

// "fabric-loader-<fabric>-<minecraft>", or the Minecraft version for a vanilla plan.
[[nodiscard]] std::string launch_version_name(const install::LaunchPlan& plan);

// Every "${name}" replaced, placeholder by placeholder in order (a value may hold a later
// placeholder, which is then expanded too); any "${" left fails with
// unsupported_argument_text.
[[nodiscard]] std::expected<std::string, std::string> expand_launch_argument(std::string_view template_text,
                                                                             const LaunchPlaceholders& placeholders);

// Writes the carried bootstrap class to `fd` (an open, new file) and closes it in every
// case. Failure: the I/O error text.
[[nodiscard]] std::expected<void, std::string> write_bootstrap_class(int fd);

// `server_address` is "host:port" for "--quickPlayMultiplayer". Nothing created on the way
// is removed when a later step fails.
[[nodiscard]] std::expected<GameLaunch, std::string> prepare_game_launch(
    const std::filesystem::path& runtime_root, const install::LaunchPlan& plan, const GameCredentials& credentials,
    std::optional<std::string_view> server_address);

}  // namespace vesk::runtime
