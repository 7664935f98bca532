#pragma once
// The launcher panel's JVM test: a small Java program that is not the game, run as a test
// session of the game session (game false) so that starting, watching, logging, the time
// limit and stopping a JVM can be tried without the game. Answered in place on the
// command thread, holding the session lock for the whole start. Thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/process.hpp"
#include "runtime/game_session.hpp"

namespace vesk::runtime {

inline constexpr std::string_view test_session_running_text = "Testovací relace již běží";
inline constexpr std::string_view runtime_busy_text = "Instalace, kontrola nebo relace již probíhá";
inline constexpr std::string_view invalid_stored_ram_text = "Neplatná uložená RAM";
inline constexpr std::string_view launcher_java_missing_text = "Install the Minecraft Java runtime first.";
inline constexpr std::string_view session_probe_class_name = "PoltaruSessionProbe";
inline constexpr std::string_view session_log_file_name = "session.log";

// runtime_session_start. `runtime_root` is the resolved root or its failure text (answered
// only once the busy flag is taken); `env` reaches the search for the launcher's Java 25.
[[nodiscard]] std::expected<GameSession, std::string> runtime_session_start(
    const std::expected<std::filesystem::path, std::string>& runtime_root, bool fail,
    GameSessionStore& store = *process_session_store(), const platform::EnvLookup& env = platform::process_env);

// Starts `command` with standard input from the null device and both outputs into the new
// file `log_file`, and begins the test session. Every failure clears the busy flag.
[[nodiscard]] std::expected<void, std::string> spawn_probe_process(SessionAccess& session,
                                                                   platform::ProcessSpec command,
                                                                   const std::filesystem::path& log_file,
                                                                   std::uint32_t ram_mb);

}  // namespace vesk::runtime
