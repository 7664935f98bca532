#include "platform/linux/libsecret_store.hpp"

#include <libsecret/secret.h>

namespace vesk::platform {

namespace {

// Our own schema: the service and the account are the two attributes that name an entry, and
// the schema name keeps our entries apart from every other program's.
const SecretSchema& credential_schema() {
  static const SecretSchema schema = {
      "vesk.GenericCredential",
      SECRET_SCHEMA_NONE,
      {
          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
  };
  return schema;
}

constexpr const char* end_of_attributes = nullptr;

std::string take_error(GError* error, const char* fallback) {
  std::string text = (error != nullptr && error->message != nullptr) ? error->message : fallback;
  if (error != nullptr) g_error_free(error);
  return text;
}

struct ValueRef {
  SecretValue* value;
  ~ValueRef() {
    if (value != nullptr) secret_value_unref(value);
  }
};

}  // namespace

std::expected<std::optional<std::string>, std::string> LibsecretStore::read(std::string_view service,
                                                                            std::string_view account) {
  const std::string service_text(service);
  const std::string account_text(account);
  GError* error = nullptr;
  ValueRef found{secret_password_lookup_binary_sync(&credential_schema(), nullptr, &error, "service",
                                                    service_text.c_str(), "account", account_text.c_str(),
                                                    end_of_attributes)};
  if (error != nullptr) return std::unexpected(take_error(error, "secret lookup failed"));
  if (found.value == nullptr) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* bytes = secret_value_get(found.value, &length);
  if (bytes == nullptr && length != 0) return std::unexpected(std::string("secret value unreadable"));
  if (length != 0 && g_utf8_validate(bytes, static_cast<gssize>(length), nullptr) == FALSE) {
    return std::unexpected(std::string("stored secret is not UTF-8 text"));
  }
  return std::optional<std::string>{std::string(bytes == nullptr ? "" : bytes, length)};
}

std::expected<void, std::string> LibsecretStore::write(std::string_view service, std::string_view account,
                                                       std::string_view secret) {
  const std::string service_text(service);
  const std::string account_text(account);
  ValueRef value{secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain")};
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      &credential_schema(), SECRET_COLLECTION_DEFAULT, service_text.c_str(), value.value, nullptr, &error, "service",
      service_text.c_str(), "account", account_text.c_str(), end_of_attributes);
  if (error != nullptr || stored == FALSE) return std::unexpected(take_error(error, "secret store failed"));
  return {};
}

std::expected<bool, std::string> LibsecretStore::remove(std::string_view service, std::string_view account) {
  const std::string service_text(service);
  const std::string account_text(account);
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(&credential_schema(), nullptr, &error, "service",
                                                      service_text.c_str(), "account", account_text.c_str(),
                                                      end_of_attributes);
  if (error != nullptr) return std::unexpected(take_error(error, "secret removal failed"));
  return removed != FALSE;
}

CredentialStore& system_credential_store() {
  static LibsecretStore store;
  return store;
}

}  // namespace vesk::platform
