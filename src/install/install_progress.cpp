#include "install/install_progress.hpp"

namespace vesk::install {

void InstallProgressState::update(const std::function<void(InstallProgress&)>& change) {
  std::lock_guard lock(mutex_);
  if (poisoned_) {
    return;
  }
  try {
    change(fields_);
  } catch (...) {
    poisoned_ = true;
  }
}

void InstallProgressState::set_phase(std::string_view phase, std::uint64_t total) {
  update([&](InstallProgress& p) {
    p.phase.assign(phase);
    p.total = total;
    p.current = 0;
    p.file_name.clear();
    p.remaining_bytes.reset();
  });
}

void InstallProgressState::tick() {
  update([](InstallProgress& p) { p.current += 1; });
}

void InstallProgressState::add_downloaded_bytes(std::uint64_t n) {
  update([n](InstallProgress& p) { p.downloaded_bytes += n; });
}

void InstallProgressState::set_file_name(std::string_view name) {
  update([&](InstallProgress& p) { p.file_name.assign(name); });
}

void InstallProgressState::set_remaining_bytes(std::optional<std::uint64_t> bytes) {
  update([bytes](InstallProgress& p) { p.remaining_bytes = bytes; });
}

void InstallProgressState::subtract_remaining_bytes(std::optional<std::uint64_t> size) {
  update([size](InstallProgress& p) {
    if (size && p.remaining_bytes) {
      p.remaining_bytes = *size > *p.remaining_bytes ? 0 : *p.remaining_bytes - *size;
    }
  });
}

void InstallProgressState::reset_downloaded_bytes() {
  update([](InstallProgress& p) { p.downloaded_bytes = 0; });
}

std::optional<InstallProgress> InstallProgressState::snapshot() const {
  std::lock_guard lock(mutex_);
  if (poisoned_) {
    return std::nullopt;
  }
  return fields_;
}

bool InstallProgressState::poisoned() const {
  std::lock_guard lock(mutex_);
  return poisoned_;
}

InstallProgressState& install_progress_state() {
  // Deliberately leaked: download workers may still report while statics are torn down.
  static auto* state = new InstallProgressState();
  return *state;
}

void set_install_phase(std::string_view phase, std::uint64_t total) {
  install_progress_state().set_phase(phase, total);
}
void tick_install_progress() { install_progress_state().tick(); }
void add_downloaded_bytes(std::uint64_t n) { install_progress_state().add_downloaded_bytes(n); }
void set_install_file_name(std::string_view name) { install_progress_state().set_file_name(name); }
void set_remaining_bytes(std::optional<std::uint64_t> bytes) { install_progress_state().set_remaining_bytes(bytes); }
void subtract_remaining_bytes(std::optional<std::uint64_t> size) {
  install_progress_state().subtract_remaining_bytes(size);
}
void reset_downloaded_bytes() { install_progress_state().reset_downloaded_bytes(); }

}  // namespace vesk::install
