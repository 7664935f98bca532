#include "runtime/child_process_guard.hpp"

#include <utility>

namespace vesk::runtime {

std::int32_t exit_code_of(const platform::ProcessExit& exit) {
  if (exit.code) return *exit.code;
  if (exit.signal) return 128 + *exit.signal;
  return -1;
}

ChildProcessGuard::ChildProcessGuard(std::unique_ptr<platform::Process> process) : process_(std::move(process)) {}

ChildProcessGuard::ChildProcessGuard(ChildProcessGuard&& other) noexcept : process_(std::move(other.process_)) {}

ChildProcessGuard& ChildProcessGuard::operator=(ChildProcessGuard&& other) noexcept {
  if (this != &other) {
    release();
    process_ = std::move(other.process_);
  }
  return *this;
}

ChildProcessGuard::~ChildProcessGuard() { release(); }

void ChildProcessGuard::release() noexcept {
  if (!process_) return;
  try {
    auto exited = process_->try_wait();
    if (!exited || !exited->has_value()) {
      (void)process_->kill();
      (void)process_->wait();
    }
  } catch (...) {
    // Releasing never fails; the pipe ends still close below.
  }
  process_.reset();
}

std::uint32_t ChildProcessGuard::pid() const { return process_ ? process_->pid() : 0; }

std::expected<std::optional<std::int32_t>, std::string> ChildProcessGuard::try_wait() {
  auto exited = process_->try_wait();
  if (!exited) return std::unexpected(exited.error());
  if (!exited->has_value()) return std::optional<std::int32_t>{};
  return std::optional<std::int32_t>(exit_code_of(**exited));
}

std::expected<std::int32_t, std::string> ChildProcessGuard::wait() {
  auto exited = process_->wait();
  if (!exited) return std::unexpected(exited.error());
  return exit_code_of(*exited);
}

std::expected<void, std::string> ChildProcessGuard::kill() { return process_->kill(); }

std::expected<std::int32_t, std::string> ChildProcessGuard::kill_and_wait() {
  if (auto killed = kill(); !killed) {
    auto exited = try_wait();
    if (!exited) return std::unexpected(std::move(exited.error()));
    if (!exited->has_value()) return std::unexpected(std::move(killed.error()));
  }
  return wait();
}

}  // namespace vesk::runtime
