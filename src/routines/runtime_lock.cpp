#include "routines/runtime_lock.hpp"

#include <system_error>

#include "platform/file_lock.hpp"
#include "routines/error_text.hpp"
#include "routines/safe_join.hpp"

namespace vesk::routines {

RuntimeLock::RuntimeLock(std::unique_ptr<platform::FileLock> lock) : lock_(std::move(lock)) {}
RuntimeLock::RuntimeLock(RuntimeLock&&) noexcept = default;
RuntimeLock& RuntimeLock::operator=(RuntimeLock&&) noexcept = default;
RuntimeLock::~RuntimeLock() = default;

bool RuntimeLock::held() const { return lock_ != nullptr && lock_->locked(); }

void RuntimeLock::release() {
  if (lock_) lock_->close();
  lock_.reset();
}

std::expected<RuntimeLock, std::string> acquire_runtime_lock(const std::filesystem::path& root) {
  auto lock_path = safe_join(root, runtime_lock_file_name);
  if (!lock_path) return std::unexpected(lock_path.error());

  std::error_code error;
  std::filesystem::create_directories(root, error);
  if (error) return std::unexpected(io_error_text(error));

  auto file = platform::FileLock::open(*lock_path);
  if (!file) return std::unexpected(io_error_text(file.error()));
  // Whatever the reason the lock is refused, the caller only learns that the runtime is in use;
  // the descriptor closes with `file`.
  if (!file->try_lock_exclusive()) return std::unexpected(std::string(runtime_in_use_text));
  return RuntimeLock(std::make_unique<platform::FileLock>(std::move(*file)));
}

}  // namespace vesk::routines
