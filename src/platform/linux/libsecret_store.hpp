#pragma once
// The Secret Service (GNOME Keyring, KWallet...) through libsecret, with a schema of our own whose
// attributes are the service and the account. Thread-safe: every call is one synchronous D-Bus
// exchange; run it off the UI thread.

#include "platform/credential_store.hpp"

namespace vesk::platform {

class LibsecretStore final : public CredentialStore {
 public:
  [[nodiscard]] std::expected<std::optional<std::string>, std::string> read(std::string_view service,
                                                                            std::string_view account) override;
  [[nodiscard]] std::expected<void, std::string> write(std::string_view service, std::string_view account,
                                                       std::string_view secret) override;
  [[nodiscard]] std::expected<bool, std::string> remove(std::string_view service, std::string_view account) override;
};

}  // namespace vesk::platform
