#pragma once
// Argument decoding shared by the shell's own plugins, with the texts the command
// dispatcher uses ("invalid args `path` for command `read_dir`: ..."), and the base
// folders a plugin path may be relative to. Pure functions; thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "webshell/invocation.hpp"

namespace vesk::webshell {

// The argument failure texts of every command, the application's own as well as the plugins':
// "invalid args `key` for command `name`: <reason>".
[[nodiscard]] std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);
[[nodiscard]] std::string missing_key_text(std::string_view command, std::string_view key);
[[nodiscard]] std::string bytes_payload_text(std::string_view command, std::string_view key);

[[nodiscard]] std::expected<std::string, std::string> string_arg(const Invocation& call, std::string_view command,
                                                                 std::string_view key);
[[nodiscard]] std::expected<std::optional<std::string>, std::string> optional_string_arg(const Invocation& call,
                                                                                         std::string_view command,
                                                                                         std::string_view key);
// The `options` object's member, null when absent.
const nlohmann::json& option_of(const Invocation& call, std::string_view key);

// Base folder codes as pages pass them; only the application-data folder is offered.
inline constexpr std::uint32_t base_dir_app_data = 14;

// The folder a base code stands for.
[[nodiscard]] std::expected<std::filesystem::path, std::string> base_directory(const AppHandle& app,
                                                                               const nlohmann::json& code);

// `path` joined below `options.baseDir` when one is given; otherwise it must be absolute.
[[nodiscard]] std::expected<std::filesystem::path, std::string> plugin_path(const Invocation& call,
                                                                            std::string_view command);

}  // namespace vesk::webshell
