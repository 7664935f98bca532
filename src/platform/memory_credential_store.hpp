#pragma once
// An in-memory credential store for tests: same contract as the system store, plus a switch that
// makes every call fail as an unreachable store would. Thread-safe.

#include <map>
#include <mutex>
#include <utility>

#include "platform/credential_store.hpp"

namespace vesk::platform {

class MemoryCredentialStore final : public CredentialStore {
 public:
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> read(std::string_view service,
                                                                            std::string_view account) override;
  [[nodiscard]] std::expected<void, std::string> write(std::string_view service, std::string_view account,
                                                       std::string_view secret) override;
  [[nodiscard]] std::expected<bool, std::string> remove(std::string_view service, std::string_view account) override;

  void set_unavailable(bool unavailable);

 private:
  std::mutex mutex_;
  bool unavailable_ = false;
  std::map<std::pair<std::string, std::string>, std::string> entries_;
};

}  // namespace vesk::platform
