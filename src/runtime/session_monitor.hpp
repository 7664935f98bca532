#pragma once
// The thread that watches a running session's child: every period it takes the session
// lock briefly and refreshes the session, and it ends as soon as the session it was
// started for has ended (the revision moved on), the record holds no child, or the lock
// has become unusable. Detached; carries only its store and revision. Thread-safe (the
// start runs with the session lock held).

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/game_session.hpp"

namespace vesk::runtime {

inline constexpr std::string_view session_monitor_thread_name = "poltaru-session-monitor";

// Starts the monitor for the current revision. When no thread can be made, the session is
// stopped with "stopped" (its result ignored) and the thread-start error text returned.
[[nodiscard]] std::expected<void, std::string> spawn_session_monitor(SessionAccess& session);

// The thread body; catches everything.
void monitor_game_session(const std::shared_ptr<GameSessionStore>& store, std::uint64_t revision) noexcept;

}  // namespace vesk::runtime
