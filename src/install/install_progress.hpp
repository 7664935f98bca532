#pragma once
// Process-wide install progress: display state written by the installers (from any
// thread, including up to twelve download workers) and read by the progress command.
// Thread-safe: one mutex guards all six fields, so a snapshot is never torn.
// A fault inside a guarded section poisons the state for the rest of the process;
// from then on every setter is a silent no-op and the reader gets no snapshot.

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::install {

// A copy of the six fields, in their declared order.
struct InstallProgress {
  std::string phase;
  std::uint64_t current = 0;
  std::uint64_t total = 0;
  std::uint64_t downloaded_bytes = 0;
  std::string file_name;
  std::optional<std::uint64_t> remaining_bytes;
};

// Thread-safe. One instance lives for the whole process (install_progress_state());
// tests may build their own.
class InstallProgressState {
 public:
  void set_phase(std::string_view phase, std::uint64_t total);
  void tick();
  void add_downloaded_bytes(std::uint64_t n);
  void set_file_name(std::string_view name);
  void set_remaining_bytes(std::optional<std::uint64_t> bytes);
  void subtract_remaining_bytes(std::optional<std::uint64_t> size);
  void reset_downloaded_bytes();

  // None once the state is poisoned.
  [[nodiscard]] std::optional<InstallProgress> snapshot() const;
  [[nodiscard]] bool poisoned() const;

  // Runs a change under the lock; a change that throws poisons the state (the
  // exception does not propagate: progress never fails an installation).
  void update(const std::function<void(InstallProgress&)>& change);

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  InstallProgress fields_;
};

// The process-wide instance; created on first use, never destroyed.
InstallProgressState& install_progress_state();

// Setters on the process-wide instance.
void set_install_phase(std::string_view phase, std::uint64_t total);
void tick_install_progress();
void add_downloaded_bytes(std::uint64_t n);
void set_install_file_name(std::string_view name);
void set_remaining_bytes(std::optional<std::uint64_t> bytes);
void subtract_remaining_bytes(std::optional<std::uint64_t> size);
void reset_downloaded_bytes();

}  // namespace vesk::install
