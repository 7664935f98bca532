#include "platform/linux/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <thread>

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

// Cancels a call once its time limit has passed: a call waiting on an unlock prompt that nobody
// answers would otherwise never end. libsecret dismisses the prompt when its call is cancelled.
class CallDeadline {
 public:
  explicit CallDeadline(std::chrono::milliseconds limit)
      : cancellable_(g_cancellable_new()), watcher_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!ended_cv_.wait_for(lock, limit, [this] { return ended_; })) g_cancellable_cancel(cancellable_);
        }) {}
  CallDeadline(const CallDeadline&) = delete;
  CallDeadline& operator=(const CallDeadline&) = delete;
  ~CallDeadline() {
    {
      std::lock_guard lock(mutex_);
      ended_ = true;
    }
    ended_cv_.notify_all();
    watcher_.join();
    g_object_unref(cancellable_);
  }
  [[nodiscard]] GCancellable* cancellable() const { return cancellable_; }
  [[nodiscard]] bool passed() const { return g_cancellable_is_cancelled(cancellable_) != FALSE; }

 private:
  GCancellable* cancellable_;
  std::mutex mutex_;
  std::condition_variable ended_cv_;
  bool ended_ = false;
  std::thread watcher_;  // last: it uses the members above
};

std::string unanswered_text() { return "the unlock prompt was not answered in time"; }

// The error of a call that ended with `error`: the time limit when that cancelled it.
std::string call_error(GError* error, const CallDeadline& deadline, const char* fallback) {
  if (deadline.passed()) {
    if (error != nullptr) g_error_free(error);
    return unanswered_text();
  }
  return take_error(error, fallback);
}

struct ValueRef {
  SecretValue* value;
  ~ValueRef() {
    if (value != nullptr) secret_value_unref(value);
  }
};

// Whether a matching item sits in a locked collection. An empty lookup or a clear that removed
// nothing can mean that the collection is locked and no one answered the unlock prompt: libsecret
// then reports no item and no error. This search never unlocks, so it cannot prompt.
std::expected<bool, std::string> locked_entry_exists(const std::string& service, const std::string& account,
                                                     const CallDeadline& deadline) {
  GHashTable* attributes = secret_attributes_build(&credential_schema(), "service", service.c_str(), "account",
                                                   account.c_str(), end_of_attributes);
  if (attributes == nullptr) return std::unexpected(std::string("secret attributes refused"));
  GError* error = nullptr;
  GList* items = secret_service_search_sync(nullptr, &credential_schema(), attributes, SECRET_SEARCH_ALL,
                                            deadline.cancellable(), &error);
  g_hash_table_unref(attributes);
  if (error != nullptr) {
    g_list_free_full(items, g_object_unref);
    return std::unexpected(call_error(error, deadline, "secret search failed"));
  }
  bool locked = false;
  for (GList* item = items; item != nullptr; item = item->next) {
    if (secret_item_get_locked(SECRET_ITEM(item->data)) != FALSE) locked = true;
  }
  g_list_free_full(items, g_object_unref);
  return locked;
}

std::string locked_store_text() { return "the secret's collection is locked"; }

}  // namespace

std::expected<std::optional<std::string>, std::string> LibsecretStore::read(std::string_view service,
                                                                            std::string_view account) {
  const std::string service_text(service);
  const std::string account_text(account);
  const CallDeadline deadline(call_limit_);
  GError* error = nullptr;
  ValueRef found{secret_password_lookup_binary_sync(&credential_schema(), deadline.cancellable(), &error, "service",
                                                    service_text.c_str(), "account", account_text.c_str(),
                                                    end_of_attributes)};
  if (error != nullptr) return std::unexpected(call_error(error, deadline, "secret lookup failed"));
  if (found.value == nullptr) {
    auto locked = locked_entry_exists(service_text, account_text, deadline);
    if (!locked) return std::unexpected(locked.error());
    if (*locked) return std::unexpected(locked_store_text());
    return std::optional<std::string>{};
  }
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
  const CallDeadline deadline(call_limit_);
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      &credential_schema(), SECRET_COLLECTION_DEFAULT, service_text.c_str(), value.value, deadline.cancellable(),
      &error, "service", service_text.c_str(), "account", account_text.c_str(), end_of_attributes);
  if (error != nullptr || stored == FALSE) {
    return std::unexpected(call_error(error, deadline, "secret store failed"));
  }
  return {};
}

std::expected<bool, std::string> LibsecretStore::remove(std::string_view service, std::string_view account) {
  const std::string service_text(service);
  const std::string account_text(account);
  const CallDeadline deadline(call_limit_);
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(&credential_schema(), deadline.cancellable(), &error, "service",
                                                      service_text.c_str(), "account", account_text.c_str(),
                                                      end_of_attributes);
  if (error != nullptr) return std::unexpected(call_error(error, deadline, "secret removal failed"));
  if (removed != FALSE) return true;
  auto locked = locked_entry_exists(service_text, account_text, deadline);
  if (!locked) return std::unexpected(locked.error());
  if (*locked) return std::unexpected(locked_store_text());
  return false;
}

CredentialStore& system_credential_store() {
  static LibsecretStore store;
  return store;
}

}  // namespace vesk::platform
