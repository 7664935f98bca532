#include "platform/memory_credential_store.hpp"

namespace vesk::platform {

namespace {
constexpr const char* unreachable_text = "the credential store is not reachable";
}

std::expected<std::optional<std::string>, std::string> MemoryCredentialStore::read(std::string_view service,
                                                                                   std::string_view account) {
  std::lock_guard lock(mutex_);
  if (unavailable_) return std::unexpected(std::string(unreachable_text));
  auto found = entries_.find({std::string(service), std::string(account)});
  if (found == entries_.end()) return std::optional<std::string>{};
  return std::optional<std::string>{found->second};
}

std::expected<void, std::string> MemoryCredentialStore::write(std::string_view service, std::string_view account,
                                                              std::string_view secret) {
  std::lock_guard lock(mutex_);
  if (unavailable_) return std::unexpected(std::string(unreachable_text));
  entries_[{std::string(service), std::string(account)}] = std::string(secret);
  return {};
}

std::expected<bool, std::string> MemoryCredentialStore::remove(std::string_view service, std::string_view account) {
  std::lock_guard lock(mutex_);
  if (unavailable_) return std::unexpected(std::string(unreachable_text));
  return entries_.erase({std::string(service), std::string(account)}) > 0;
}

void MemoryCredentialStore::set_unavailable(bool unavailable) {
  std::lock_guard lock(mutex_);
  unavailable_ = unavailable;
}

}  // namespace vesk::platform
