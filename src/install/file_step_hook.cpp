#include "install/file_step_hook.hpp"

#include <atomic>

namespace vesk::install {
namespace {

std::atomic<FileStepHook>& hook_slot() {
  static std::atomic<FileStepHook> slot{nullptr};
  return slot;
}

}  // namespace

void set_file_step_hook(FileStepHook hook) { hook_slot().store(hook); }

void file_step(std::string_view step) {
  if (const auto hook = hook_slot().load(); hook != nullptr) {
    hook(step);
  }
}

}  // namespace vesk::install
