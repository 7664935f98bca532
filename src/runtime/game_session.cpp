#include "runtime/game_session.hpp"

#include <exception>
#include <thread>
#include <utility>

#include "common/utf8.hpp"
#include "routines/error_text.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/log_head.hpp"

namespace vesk::runtime {

namespace {

template <typename T>
nlohmann::ordered_json optional_json(const std::optional<T>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
  const auto elapsed = std::chrono::steady_clock::now() - since;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// The exited child's phase when a stop or refresh finds it already gone.
std::string_view phase_of_exit(std::int32_t code) { return code == 0 ? phase_completed : phase_failed; }

}  // namespace

nlohmann::ordered_json game_session_json(const GameSession& session) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["revision"] = session.revision;
  out["phase"] = session.phase;
  out["pid"] = optional_json(session.pid);
  out["startedAtMs"] = optional_json(session.started_at_ms);
  out["endedAtMs"] = optional_json(session.ended_at_ms);
  out["durationMs"] = session.duration_ms;
  out["exitCode"] = optional_json(session.exit_code);
  out["ramMb"] = optional_json(session.ram_mb);
  out["logPath"] = optional_json(session.log_path);
  out["output"] = session.output;
  out["error"] = optional_json(session.error);
  out["game"] = session.game;
  return out;
}

std::expected<void, std::string> start_detached_thread(std::function<void()> body) {
  try {
    // A detached thread's body must not throw: that would end the process.
    std::thread thread([body = std::move(body)]() noexcept {
      try {
        body();
      } catch (...) {
      }
    });
    thread.detach();
    return {};
  } catch (const std::system_error& error) {
    return std::unexpected(routines::io_error_text(error.code()));
  }
}

SessionAccess::SessionAccess(std::shared_ptr<GameSessionStore> store, std::unique_lock<std::mutex> lock)
    : store_(std::move(store)), lock_(std::move(lock)), uncaught_at_start_(std::uncaught_exceptions()) {}

SessionAccess::~SessionAccess() {
  // An operation that unwinds with the lock held may have left the record half-changed.
  if (store_ && lock_.owns_lock() && std::uncaught_exceptions() > uncaught_at_start_) store_->unusable_ = true;
}

SessionRecord& SessionAccess::record() { return store_->record_; }
const SessionRecord& SessionAccess::record() const { return store_->record_; }

GameSessionStore::GameSessionStore(SessionOptions options) : options_(std::move(options)) {
  if (!options_.window_closer) options_.window_closer = platform::make_window_closer();
  if (!options_.start_thread) options_.start_thread = start_detached_thread;
}

std::shared_ptr<GameSessionStore> GameSessionStore::make(SessionOptions options) {
  return std::shared_ptr<GameSessionStore>(new GameSessionStore(std::move(options)));
}

std::expected<SessionAccess, std::string> GameSessionStore::lock() {
  std::unique_lock guard(mutex_);
  if (unusable_) return std::unexpected(std::string(session_unavailable_text));
  return SessionAccess(shared_from_this(), std::move(guard));
}

const std::shared_ptr<GameSessionStore>& process_session_store() {
  // Never destroyed: detached monitor threads may still look at it while the process exits.
  static const auto* store = new std::shared_ptr<GameSessionStore>(GameSessionStore::make());
  return *store;
}

std::uint64_t wall_clock_ms() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

void begin_game_session(SessionAccess& session, ChildProcessGuard child, const std::filesystem::path& log_file,
                        std::uint32_t ram_mb, bool game) {
  SessionRecord& record = session.record();
  GameSession& state = record.state;
  state.phase = std::string(phase_running);
  state.pid = child.pid();
  state.started_at_ms = wall_clock_ms();
  state.ended_at_ms.reset();
  state.output.clear();
  state.log_path = decode_utf8_lossy(log_file.string());
  state.error.reset();
  state.exit_code.reset();
  state.ram_mb = ram_mb;
  state.duration_ms = 0;
  state.game = game;
  state.revision += 1;
  record.child.reset();  // a guard still held would kill its process here
  record.child.emplace(std::move(child));
  record.owns_busy_flag = true;
  record.start_instant = std::chrono::steady_clock::now();
  record.log_file = log_file;
}

void store_session_lock(SessionAccess& session, routines::RuntimeLock lock) {
  SessionRecord& record = session.record();
  record.lock_handle.reset();
  record.lock_handle.emplace(std::move(lock));
}

void finish_game_session(SessionAccess& session, std::string_view phase, std::optional<std::int32_t> exit_code,
                         std::optional<std::string> error) {
  SessionRecord& record = session.record();
  record.child.reset();  // normally already exited: nothing is killed
  // The lock file goes before the flag, so whoever takes the freed flag finds the lock free too.
  record.lock_handle.reset();  // closing the handle releases ".runtime.lock"
  if (record.owns_busy_flag) {
    record.owns_busy_flag = false;
    routines::release_runtime_busy();
  }
  GameSession& state = record.state;
  state.phase = std::string(phase);
  state.exit_code = exit_code;
  state.error = std::move(error);
  state.ended_at_ms = wall_clock_ms();
  state.duration_ms = record.start_instant ? elapsed_ms(*record.start_instant) : 0;
  record.start_instant.reset();
  state.revision += 1;
}

void refresh_game_session(SessionAccess& session) {
  SessionRecord& record = session.record();
  if (!record.child) return;
  auto exited = record.child->try_wait();
  if (!exited) {
    finish_game_session(session, phase_failed, std::nullopt, exited.error());
    return;
  }
  if (exited->has_value()) {
    const std::int32_t code = **exited;
    finish_game_session(session, phase_of_exit(code), code, std::nullopt);
    return;
  }
  if (record.state.game || !record.start_instant) return;
  const auto limit = session.store().options().test_time_limit;
  if (std::chrono::steady_clock::now() - *record.start_instant >= limit)
    (void)stop_session_process(session, phase_timed_out);
}

namespace {

std::expected<void, std::string> stop_game(SessionAccess& session, std::string_view phase) {
  SessionRecord& record = session.record();
  const SessionOptions& options = session.store().options();
  const bool found = session.store().window_closer().request_close(record.child->pid());
  const auto deadline = std::chrono::steady_clock::now() + options.close_wait;
  for (;;) {
    auto exited = record.child->try_wait();
    if (!exited) return std::unexpected(exited.error());
    if (exited->has_value()) {
      finish_game_session(session, phase, **exited, std::nullopt);
      return {};
    }
    // Without a window there is nothing to wait for: the game is never killed.
    if (!found || std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(std::string(game_still_running_text));
    std::this_thread::sleep_for(options.close_poll);
  }
}

std::expected<void, std::string> stop_test(SessionAccess& session, std::string_view phase) {
  auto code = session.record().child->kill_and_wait();
  if (!code) return std::unexpected(std::move(code.error()));
  finish_game_session(session, phase, *code, std::nullopt);
  return {};
}

}  // namespace

std::expected<void, std::string> stop_session_process(SessionAccess& session, std::string_view phase) {
  SessionRecord& record = session.record();
  if (!record.child) return {};
  auto exited = record.child->try_wait();
  if (!exited) return std::unexpected(exited.error());
  if (exited->has_value()) {
    const std::int32_t code = **exited;
    finish_game_session(session, phase_of_exit(code), code, std::nullopt);
    return {};
  }
  return record.state.game ? stop_game(session, phase) : stop_test(session, phase);
}

GameSession snapshot_game_session(const SessionAccess& session) {
  const SessionRecord& record = session.record();
  GameSession snapshot = record.state;
  if (snapshot.phase.empty()) snapshot.phase = std::string(phase_idle);
  if (record.child && record.start_instant) snapshot.duration_ms = elapsed_ms(*record.start_instant);
  if (record.log_file) {
    try {
      if (auto head = read_log_head(*record.log_file, log_cut_suffix)) snapshot.output = std::move(*head);
    } catch (...) {
      // The snapshot never fails: the output stays as stored.
    }
  }
  return snapshot;
}

}  // namespace vesk::runtime
