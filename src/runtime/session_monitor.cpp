#include "runtime/session_monitor.hpp"

#include <pthread.h>

#include <thread>

namespace vesk::runtime {

namespace {

void name_this_thread() {
  // Linux keeps 15 bytes of a thread's name.
  constexpr std::size_t kept = 15;
  const std::string name(session_monitor_thread_name.substr(0, kept));
  (void)pthread_setname_np(pthread_self(), name.c_str());
}

}  // namespace

void monitor_game_session(const std::shared_ptr<GameSessionStore>& store, std::uint64_t revision) noexcept {
  try {
    name_this_thread();
    const auto period = store->options().monitor_period;
    for (;;) {
      std::this_thread::sleep_for(period);
      auto session = store->lock();
      if (!session) return;
      const SessionRecord& record = session->record();
      if (record.state.revision != revision || !record.child) return;
      refresh_game_session(*session);
    }
  } catch (...) {
    // A failing refresh has already marked the session lock unusable; the thread just ends.
  }
}

std::expected<void, std::string> spawn_session_monitor(SessionAccess& session) {
  const std::uint64_t revision = session.record().state.revision;
  std::shared_ptr<GameSessionStore> store = session.store().shared_from_this();
  auto started = session.store().options().start_thread([store, revision] { monitor_game_session(store, revision); });
  if (started) return {};
  (void)stop_session_process(session, phase_stopped);
  return std::unexpected(started.error());
}

}  // namespace vesk::runtime
