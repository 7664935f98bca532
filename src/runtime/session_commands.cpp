#include "runtime/session_commands.hpp"

namespace vesk::runtime {

std::expected<GameSession, std::string> runtime_session_status(GameSessionStore& store) {
  auto session = store.lock();
  if (!session) return std::unexpected(session.error());
  refresh_game_session(*session);
  return snapshot_game_session(*session);
}

std::expected<GameSession, std::string> stop_game_session(GameSessionStore& store) {
  auto session = store.lock();
  if (!session) return std::unexpected(session.error());
  if (auto stopped = stop_session_process(*session, phase_stopped); !stopped) return std::unexpected(stopped.error());
  return snapshot_game_session(*session);
}

void stop_session_on_exit(GameSessionStore& store) noexcept {
  try {
    auto session = store.lock();
    if (!session) return;
    (void)stop_session_process(*session, phase_stopped);
  } catch (...) {
    // The exit goes on whatever happened here.
  }
}

}  // namespace vesk::runtime
