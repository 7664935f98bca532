#pragma once
// The one game session of the process: the record of the current or last started Java
// child (the game, or the short JVM test session), its phases and revision counter, and
// the operations that begin, refresh, stop, finish and snapshot it. The interface polls
// snapshots; the revision rises by exactly one at each begin and each finish.
//
// Thread-safe through one lock: GameSessionStore::lock() hands out a SessionAccess that
// holds it; every operation below takes that access, i.e. runs with the lock held. While a
// session runs it owns the process-wide busy flag and, for a game, the runtime lock file.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/window_close.hpp"
#include "routines/runtime_lock.hpp"
#include "runtime/child_process_guard.hpp"

namespace vesk::runtime {

inline constexpr std::string_view session_unavailable_text = "Stav relace nedostupný";
inline constexpr std::string_view game_still_running_text = "Hra dosud neskončila. Ukonči ji v Minecraftu.";
inline constexpr std::string_view log_cut_suffix = "\n[Výpis zkrácen]";

inline constexpr std::string_view phase_running = "running";
inline constexpr std::string_view phase_completed = "completed";
inline constexpr std::string_view phase_failed = "failed";
inline constexpr std::string_view phase_timed_out = "timedOut";
inline constexpr std::string_view phase_stopped = "stopped";
inline constexpr std::string_view phase_idle = "idle";  // how an empty phase is shown

// The value of a snapshot and the answer of the session commands.
struct GameSession {
  std::uint64_t revision = 0;
  std::string phase;
  std::optional<std::uint32_t> pid;
  std::optional<std::uint64_t> started_at_ms;
  std::optional<std::uint64_t> ended_at_ms;
  std::uint64_t duration_ms = 0;
  std::optional<std::int32_t> exit_code;
  std::optional<std::uint32_t> ram_mb;
  std::optional<std::string> log_path;
  std::string output;
  std::optional<std::string> error;
  bool game = false;

  bool operator==(const GameSession&) const = default;
};

// The twelve keys in order, nulls written.
[[nodiscard]] nlohmann::ordered_json game_session_json(const GameSession& session);

// Starts a detached thread running `body` (whatever it throws ends only that thread);
// failure is the thread-start error text.
using ThreadStarter = std::function<std::expected<void, std::string>(std::function<void()> body)>;
[[nodiscard]] std::expected<void, std::string> start_detached_thread(std::function<void()> body);

struct SessionOptions {
  std::chrono::milliseconds close_wait{8000};        // how long a stop waits for a closed game
  std::chrono::milliseconds close_poll{100};         // how often it looks meanwhile
  std::chrono::milliseconds test_time_limit{60000};  // test sessions only; games have none
  std::chrono::milliseconds monitor_period{100};
  std::shared_ptr<platform::WindowCloser> window_closer;  // null: the build's backend
  ThreadStarter start_thread = start_detached_thread;     // for the monitor
};

// The record: the snapshot's twelve fields plus what only the session itself holds.
struct SessionRecord {
  GameSession state;  // `output` stays empty here; snapshots fill it from the log
  std::optional<routines::RuntimeLock> lock_handle;
  std::optional<ChildProcessGuard> child;
  std::optional<std::filesystem::path> log_file;
  std::optional<std::chrono::steady_clock::time_point> start_instant;
  bool owns_busy_flag = false;
};

class GameSessionStore;

// Holds the session lock. Destroyed while an exception unwinds, it marks the lock
// unusable for the rest of the process. Move-only; stays on the thread that took it.
class SessionAccess {
 public:
  SessionAccess(SessionAccess&&) noexcept = default;
  SessionAccess& operator=(SessionAccess&&) = delete;
  SessionAccess(const SessionAccess&) = delete;
  SessionAccess& operator=(const SessionAccess&) = delete;
  ~SessionAccess();

  [[nodiscard]] SessionRecord& record();
  [[nodiscard]] const SessionRecord& record() const;
  [[nodiscard]] GameSessionStore& store() const { return *store_; }

 private:
  friend class GameSessionStore;
  SessionAccess(std::shared_ptr<GameSessionStore> store, std::unique_lock<std::mutex> lock);
  std::shared_ptr<GameSessionStore> store_;
  std::unique_lock<std::mutex> lock_;
  int uncaught_at_start_ = 0;
};

class GameSessionStore : public std::enable_shared_from_this<GameSessionStore> {
 public:
  [[nodiscard]] static std::shared_ptr<GameSessionStore> make(SessionOptions options = {});

  // lock_session_state: waits for the lock; session_unavailable_text once it is unusable.
  [[nodiscard]] std::expected<SessionAccess, std::string> lock();
  [[nodiscard]] const SessionOptions& options() const { return options_; }
  [[nodiscard]] platform::WindowCloser& window_closer() const { return *options_.window_closer; }

 private:
  friend class SessionAccess;
  explicit GameSessionStore(SessionOptions options);
  SessionOptions options_;
  std::mutex mutex_;
  bool unusable_ = false;  // under mutex_
  SessionRecord record_;
};

// The process-wide session, created on first use and never destroyed.
[[nodiscard]] const std::shared_ptr<GameSessionStore>& process_session_store();

// Wall-clock milliseconds since the Unix epoch; 0 when the clock reads earlier.
[[nodiscard]] std::uint64_t wall_clock_ms();

// Records a freshly started child. The caller has set the busy flag; the session owns it
// from here on. The record must hold no child.
void begin_game_session(SessionAccess& session, ChildProcessGuard child, const std::filesystem::path& log_file,
                        std::uint32_t ram_mb, bool game);

// The play command's lock-file handover right after begin: a handle the record still holds
// is closed, this one is kept until the session finishes.
void store_session_lock(SessionAccess& session, routines::RuntimeLock lock);

// Ends the session: the child is let go, the busy flag and the lock file are given back.
void finish_game_session(SessionAccess& session, std::string_view phase, std::optional<std::int32_t> exit_code,
                         std::optional<std::string> error);

// Ends the session when the child has exited, or stops a test session past its time limit.
void refresh_game_session(SessionAccess& session);

// Stops the child and ends the session with `phase`. A game is only asked to close
// through its window and waited for; one that does not end answers game_still_running_text
// and keeps running with the session unchanged. A test session is killed.
[[nodiscard]] std::expected<void, std::string> stop_session_process(SessionAccess& session, std::string_view phase);

// Never fails; an unreadable log leaves the output empty.
[[nodiscard]] GameSession snapshot_game_session(const SessionAccess& session);

}  // namespace vesk::runtime
