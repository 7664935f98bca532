#pragma once
// The operating system's store of secrets: generic credentials named by a service and an
// account. Implementations are thread-safe. Errors are the store's own texts; callers that show
// one fixed text drop them.

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform {

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The stored secret, or none when no such credential exists. A secret that is not valid
  // UTF-8 text, or one the store holds but will not give (a locked keyring), is a read failure.
  [[nodiscard]] virtual std::expected<std::optional<std::string>, std::string> read(std::string_view service,
                                                                                    std::string_view account) = 0;
  // Creates or replaces the credential.
  [[nodiscard]] virtual std::expected<void, std::string> write(std::string_view service, std::string_view account,
                                                               std::string_view secret) = 0;
  // Deletes the credential; false when there was none (not an error). One that the store holds
  // but will not delete (a locked keyring) is a failure.
  [[nodiscard]] virtual std::expected<bool, std::string> remove(std::string_view service, std::string_view account) = 0;
};

// The store of this platform (libsecret's Secret Service on Linux), shared by the process.
[[nodiscard]] CredentialStore& system_credential_store();

}  // namespace vesk::platform
