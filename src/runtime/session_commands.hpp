#pragma once
// The bodies of the session commands and of the stop at application exit. Each takes the
// session lock itself; the store defaults to the process-wide one. Thread-safe.

#include <expected>
#include <string>

#include "runtime/game_session.hpp"

namespace vesk::runtime {

// runtime_session_status (answered in place): refresh, then the snapshot.
[[nodiscard]] std::expected<GameSession, std::string> runtime_session_status(
    GameSessionStore& store = *process_session_store());

// runtime_session_stop (on the blocking pool): stop with "stopped", then the snapshot.
[[nodiscard]] std::expected<GameSession, std::string> stop_game_session(
    GameSessionStore& store = *process_session_store());

// On the application's exit: a game is asked to close and waited for (a game that does not
// close keeps running), a test session is killed. Does nothing once the lock is unusable.
void stop_session_on_exit(GameSessionStore& store = *process_session_store()) noexcept;

}  // namespace vesk::runtime
