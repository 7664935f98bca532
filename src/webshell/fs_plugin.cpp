#include "webshell/fs_plugin.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "common/os_error_text.hpp"
#include "common/utf8.hpp"
#include "platform/regular_file.hpp"
#include "webshell/plugin_args.hpp"

namespace vesk::webshell {

namespace fs = std::filesystem;

namespace {

std::error_code errno_code() { return {errno, std::generic_category()}; }

// The path with every symbolic link resolved; `must_exist` false allows a missing tail.
std::expected<fs::path, std::string> resolve(const fs::path& path, bool must_exist) {
  std::error_code error;
  fs::path resolved = must_exist ? fs::canonical(path, error) : fs::weakly_canonical(path, error);
  if (error) return std::unexpected(os_error_text(error));
  return resolved;
}

// A refusal names the path, but never more than its first 256 characters: the page may send
// a path of any length.
std::string forbidden_path_text(const fs::path& path) {
  constexpr std::size_t shown_characters = 256;
  const std::string text = decode_utf8_lossy(path.string());
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < shown_characters; ++count)
    at += code_point_at(text, at).length;
  if (at >= text.size()) return "forbidden path: " + text;
  return "forbidden path: " + text.substr(0, at) + "…";
}

std::expected<fs::path, std::string> scoped_path(const Invocation& call, std::string_view command,
                                                 const CommandScope* scope, bool must_exist) {
  auto path = plugin_path(call, command);
  if (!path) return std::unexpected(path.error());
  auto resolved = resolve(*path, must_exist);
  // A path that cannot be resolved is refused like one outside the scope, so the page learns
  // nothing about folders it may not see; inside the scope the real error is reported.
  const fs::path app_data = call.app.app_data_dir.value_or(fs::path());
  auto forbidden = [&] { return std::unexpected(forbidden_path_text(*path)); };
  if (!scope || !call.app.app_data_dir) return forbidden();
  if (!resolved) {
    auto lexical = resolve(path->parent_path(), true);
    if (lexical && path_in_scope(*scope, *lexical / path->filename(), app_data))
      return std::unexpected(resolved.error());
    return forbidden();
  }
  if (!path_in_scope(*scope, *resolved, app_data)) return forbidden();
  return resolved;
}

nlohmann::json time_ms(const struct timespec& time) {
  if (time.tv_sec == 0 && time.tv_nsec == 0) return nullptr;
  return static_cast<std::int64_t>(time.tv_sec) * 1000 + time.tv_nsec / 1'000'000;
}

void mkdir_command(Invocation& call, const CommandScope* scope) {
  auto path = scoped_path(call, "mkdir", scope, false);
  if (!path) return call.reply.reject(path.error());
  const nlohmann::json& recursive = option_of(call, "recursive");
  std::error_code error;
  if (recursive.is_boolean() && recursive.get<bool>()) {
    fs::create_directories(*path, error);
  } else if (!fs::create_directory(*path, error) && !error) {
    error = std::make_error_code(std::errc::file_exists);
  }
  if (error) return call.reply.reject(os_error_text(error));
  call.reply.resolve(nullptr);
}

void read_dir_command(Invocation& call, const CommandScope* scope) {
  auto path = scoped_path(call, "read_dir", scope, true);
  if (!path) return call.reply.reject(path.error());
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  std::error_code error;
  for (fs::directory_iterator it(*path, error), end; !error && it != end; it.increment(error)) {
    std::error_code type_error;
    fs::file_status status = it->symlink_status(type_error);
    nlohmann::ordered_json entry;
    entry["name"] = it->path().filename().string();
    entry["isDirectory"] = fs::is_directory(status);
    entry["isFile"] = fs::is_regular_file(status);
    entry["isSymlink"] = fs::is_symlink(status);
    entries.push_back(std::move(entry));
  }
  if (error) return call.reply.reject(os_error_text(error));
  call.reply.resolve(entries);
}

void stat_command(Invocation& call, const CommandScope* scope) {
  auto path = scoped_path(call, "stat", scope, true);
  if (!path) return call.reply.reject(path.error());
  struct stat info {};
  if (::stat(path->c_str(), &info) != 0) return call.reply.reject(os_error_text(errno_code()));
  nlohmann::ordered_json result;
  result["isFile"] = S_ISREG(info.st_mode);
  result["isDirectory"] = S_ISDIR(info.st_mode);
  result["isSymlink"] = false;  // links are resolved before the scope check
  result["size"] = static_cast<std::uint64_t>(info.st_size);
  result["mtime"] = time_ms(info.st_mtim);
  result["atime"] = time_ms(info.st_atim);
  result["birthtime"] = nullptr;
  result["readonly"] = (info.st_mode & S_IWUSR) == 0;
  result["mode"] = static_cast<std::uint32_t>(info.st_mode);
  call.reply.resolve(result);
}

void read_file_command(Invocation& call, const CommandScope* scope) {
  auto path = scoped_path(call, "read_file", scope, true);
  if (!path) return call.reply.reject(path.error());
  // Links refused: the resolved path must still be the file that was checked. A pipe, a device
  // or a folder in the file's place is refused at once instead of read.
  auto text = platform::read_regular_file(*path, fs_read_file_cap_bytes, platform::FileLinks::refuse);
  if (!text) return call.reply.reject(text.error().text());
  call.reply.resolve_bytes(Bytes(text->begin(), text->end()));
}

using FsCommand = void (*)(Invocation&, const CommandScope*);

struct NamedFsCommand {
  std::string_view name;
  FsCommand run;
};

constexpr std::array<NamedFsCommand, 4> fs_commands = {{
    {"mkdir", &mkdir_command},
    {"read_dir", &read_dir_command},
    {"stat", &stat_command},
    {"read_file", &read_file_command},
}};

FsCommand find_fs_command(std::string_view name) {
  for (const auto& command : fs_commands) {
    if (command.name == name) return command.run;
  }
  return nullptr;
}

}  // namespace

void run_fs_command(std::string_view command, const CommandScope* scope, Invocation& call) {
  if (const FsCommand run = find_fs_command(command)) return run(call, scope);
  call.reply.reject("Command plugin:fs|" + std::string(command) + " not found");
}

FsPlugin::FsPlugin() : pool_(std::make_unique<BlockingPool>()) {}
FsPlugin::~FsPlugin() = default;

bool FsPlugin::handle(std::string_view command, const CommandScope* scope, Invocation& call) {
  if (find_fs_command(command) == nullptr) return false;
  // The scope belongs to the capability, which lives as long as the application.
  auto owned = std::make_shared<Invocation>(std::move(call));
  pool_->submit([owned, name = std::string(command), scope] { run_fs_command(name, scope, *owned); },
                [owned](std::expected<void, std::string> outcome) {
                  if (!outcome) owned->reply.reject(outcome.error());
                });
  return true;
}

}  // namespace vesk::webshell
