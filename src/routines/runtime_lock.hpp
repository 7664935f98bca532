#pragma once
// The cross-process lock on ".runtime.lock" in the runtime root: it keeps a second running copy
// of the application away from the same folder. RuntimeLock is move-only and may be moved to and
// used from any thread; one object is not for concurrent use.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace vesk::platform {
class FileLock;
}

namespace vesk::routines {

inline constexpr std::string_view runtime_lock_file_name = ".runtime.lock";
inline constexpr std::string_view runtime_in_use_text = "Herní prostředí právě používá jiný proces";

// Holds the open, locked descriptor; closing it (destruction or release()) ends the lock.
class RuntimeLock {
 public:
  explicit RuntimeLock(std::unique_ptr<platform::FileLock> lock);
  RuntimeLock(RuntimeLock&&) noexcept;
  RuntimeLock& operator=(RuntimeLock&&) noexcept;
  RuntimeLock(const RuntimeLock&) = delete;
  RuntimeLock& operator=(const RuntimeLock&) = delete;
  ~RuntimeLock();

  [[nodiscard]] bool held() const;
  void release();  // closes the descriptor; safe to call twice

 private:
  std::unique_ptr<platform::FileLock> lock_;
};

// safe_join(root, ".runtime.lock") (its text on failure), create the root with all missing
// parents and open the file without truncating it (io_error_text on failure), then take an
// exclusive non-blocking lock; when that fails for any reason the descriptor is closed and the
// text is runtime_in_use_text. Never waits.
[[nodiscard]] std::expected<RuntimeLock, std::string> acquire_runtime_lock(const std::filesystem::path& root);

}  // namespace vesk::routines
