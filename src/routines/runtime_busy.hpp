#pragma once
// The process-wide flag that admits one long operation at a time (an installation, a check, a
// probe, a game or test session, or the application's update), and the guard that owns it.
// The flag is thread-safe and never waited for. A RuntimeGuard is move-only; move it to the
// thread that owns the operation (a started session takes it over).

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "routines/runtime_lock.hpp"

namespace vesk::routines {

// 0 = free, 1 = taken.
[[nodiscard]] std::atomic<std::uint8_t>& runtime_busy_flag();
// Compare-and-set from 0 to 1; false (and nothing changed) when it was already taken.
[[nodiscard]] bool try_take_runtime_busy();
// Plain store of 0; only the owner calls it.
void release_runtime_busy();

// Owns a taken flag and, where the operation also took it, the runtime lock. Releasing closes
// the lock first, then frees the flag; it happens on every way out (destruction included).
class RuntimeGuard {
 public:
  // Takes the flag; none when it is already taken.
  [[nodiscard]] static std::optional<RuntimeGuard> try_take();

  RuntimeGuard(RuntimeGuard&&) noexcept;
  RuntimeGuard& operator=(RuntimeGuard&&) noexcept;
  RuntimeGuard(const RuntimeGuard&) = delete;
  RuntimeGuard& operator=(const RuntimeGuard&) = delete;
  ~RuntimeGuard();

  void hold_lock(RuntimeLock lock);
  [[nodiscard]] bool holds_flag() const { return owns_flag_; }
  [[nodiscard]] bool holds_lock() const { return lock_.has_value() && lock_->held(); }
  void release();  // lock first, then the flag; safe to call twice

 private:
  RuntimeGuard() = default;
  bool owns_flag_ = false;
  std::optional<RuntimeLock> lock_;
};

// The play and update order: take the flag (busy_text when taken, nothing else touched), then
// the runtime lock (on failure the flag is freed again and the lock's text returned).
[[nodiscard]] std::expected<RuntimeGuard, std::string> take_runtime_with_lock(const std::filesystem::path& root,
                                                                              std::string_view busy_text);

}  // namespace vesk::routines
