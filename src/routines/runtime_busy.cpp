#include "routines/runtime_busy.hpp"

#include <utility>

namespace vesk::routines {

std::atomic<std::uint8_t>& runtime_busy_flag() {
  static std::atomic<std::uint8_t> flag{0};
  return flag;
}

bool try_take_runtime_busy() {
  std::uint8_t expected = 0;
  return runtime_busy_flag().compare_exchange_strong(expected, 1, std::memory_order_seq_cst);
}

void release_runtime_busy() { runtime_busy_flag().store(0, std::memory_order_seq_cst); }

std::optional<RuntimeGuard> RuntimeGuard::try_take() {
  if (!try_take_runtime_busy()) return std::nullopt;
  RuntimeGuard guard;
  guard.owns_flag_ = true;
  return guard;
}

RuntimeGuard::RuntimeGuard(RuntimeGuard&& other) noexcept
    : owns_flag_(std::exchange(other.owns_flag_, false)), lock_(std::exchange(other.lock_, std::nullopt)) {}

RuntimeGuard& RuntimeGuard::operator=(RuntimeGuard&& other) noexcept {
  if (this != &other) {
    release();
    owns_flag_ = std::exchange(other.owns_flag_, false);
    lock_ = std::exchange(other.lock_, std::nullopt);
  }
  return *this;
}

RuntimeGuard::~RuntimeGuard() { release(); }

void RuntimeGuard::hold_lock(RuntimeLock lock) { lock_ = std::move(lock); }

void RuntimeGuard::release() {
  // The lock goes first: once the flag is free another operation of ours may try the lock, and
  // it must not find it still held by us.
  if (lock_) {
    lock_->release();
    lock_.reset();
  }
  if (owns_flag_) {
    owns_flag_ = false;
    release_runtime_busy();
  }
}

std::expected<RuntimeGuard, std::string> take_runtime_with_lock(const std::filesystem::path& root,
                                                                std::string_view busy_text) {
  auto guard = RuntimeGuard::try_take();
  if (!guard) return std::unexpected(std::string(busy_text));
  auto lock = acquire_runtime_lock(root);
  if (!lock) return std::unexpected(lock.error());  // the guard frees the flag on the way out
  guard->hold_lock(std::move(*lock));
  return std::move(*guard);
}

}  // namespace vesk::routines
