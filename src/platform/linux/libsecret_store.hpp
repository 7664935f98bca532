#pragma once
// The Secret Service (GNOME Keyring, KWallet...) through libsecret, with a schema of our own whose
// attributes are the service and the account. Thread-safe: every call is one synchronous D-Bus
// exchange, run on a thread of its own and waited for up to a limit; call it off the UI thread.
// A locked collection asks the player to unlock it; a call whose prompt is not answered within
// the limit fails (its prompt is dismissed and nothing is changed).

#include <chrono>

#include "platform/credential_store.hpp"

namespace vesk::platform {

inline constexpr std::chrono::milliseconds unlock_prompt_limit = std::chrono::seconds(60);

class LibsecretStore final : public CredentialStore {
 public:
  explicit LibsecretStore(std::chrono::milliseconds call_limit = unlock_prompt_limit) : call_limit_(call_limit) {}

  [[nodiscard]] std::expected<std::optional<std::string>, std::string> read(std::string_view service,
                                                                            std::string_view account) override;
  [[nodiscard]] std::expected<void, std::string> write(std::string_view service, std::string_view account,
                                                       std::string_view secret) override;
  [[nodiscard]] std::expected<bool, std::string> remove(std::string_view service, std::string_view account) override;

 private:
  std::chrono::milliseconds call_limit_;
};

}  // namespace vesk::platform
