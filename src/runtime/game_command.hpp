#pragma once
// The command line every Java child of the launcher starts from: the program, a cleared
// environment that keeps only the display, locale and home variables the launcher itself
// has, and nothing else (no PATH, no JAVA_HOME). Pure functions; thread-safe.

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/environment.hpp"
#include "platform/process.hpp"

namespace vesk::runtime {

inline constexpr std::string_view java_start_prefix = "Spuštění Javy · ";

// Program = `java_exe`; streams null until the caller sets them; no working folder yet.
[[nodiscard]] platform::ProcessSpec game_command(const std::filesystem::path& java_exe,
                                                 const platform::EnvLookup& env = platform::process_env);

// "Spuštění Javy · " + the error's display text.
[[nodiscard]] std::string java_start_error(const std::error_code& error);

}  // namespace vesk::runtime
