#include "platform/linux/libsecret_store.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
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

std::string unanswered_text() { return "the unlock prompt was not answered in time"; }

// Runs `call` on a thread of its own and waits at most `limit` for it: an unlock prompt that
// nobody answers, or a store that never replies, would otherwise hold the command for good.
// Past the limit the call is cancelled (libsecret dismisses its prompt, so nothing changes
// later) and left to end on its own; its answer is dropped.
template <class Result>
Result within_limit(std::chrono::milliseconds limit, std::function<Result(GCancellable*)> call) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done_cv;
    std::optional<Result> result;
    GCancellable* cancellable = g_cancellable_new();
    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared() { g_object_unref(cancellable); }
  };
  auto shared = std::make_shared<Shared>();
  try {
    std::thread([shared, call = std::move(call)] {
      Result result = call(shared->cancellable);
      std::lock_guard lock(shared->mutex);
      shared->result = std::move(result);
      shared->done_cv.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  std::unique_lock lock(shared->mutex);
  if (shared->done_cv.wait_for(lock, limit, [&] { return shared->result.has_value(); }))
    return std::move(*shared->result);
  g_cancellable_cancel(shared->cancellable);
  return std::unexpected(unanswered_text());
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
                                                     GCancellable* cancellable) {
  GHashTable* attributes = secret_attributes_build(&credential_schema(), "service", service.c_str(), "account",
                                                   account.c_str(), end_of_attributes);
  if (attributes == nullptr) return std::unexpected(std::string("secret attributes refused"));
  GError* error = nullptr;
  GList* items = secret_service_search_sync(nullptr, &credential_schema(), attributes, SECRET_SEARCH_ALL, cancellable,
                                            &error);
  g_hash_table_unref(attributes);
  if (error != nullptr) {
    g_list_free_full(items, g_object_unref);
    return std::unexpected(take_error(error, "secret search failed"));
  }
  bool locked = false;
  for (GList* item = items; item != nullptr; item = item->next) {
    if (secret_item_get_locked(SECRET_ITEM(item->data)) != FALSE) locked = true;
  }
  g_list_free_full(items, g_object_unref);
  return locked;
}

std::string locked_store_text() { return "the secret's collection is locked"; }

using ReadResult = std::expected<std::optional<std::string>, std::string>;
using WriteResult = std::expected<void, std::string>;
using RemoveResult = std::expected<bool, std::string>;

ReadResult read_now(const std::string& service, const std::string& account, GCancellable* cancellable) {
  GError* error = nullptr;
  ValueRef found{secret_password_lookup_binary_sync(&credential_schema(), cancellable, &error, "service",
                                                    service.c_str(), "account", account.c_str(), end_of_attributes)};
  if (error != nullptr) return std::unexpected(take_error(error, "secret lookup failed"));
  if (found.value == nullptr) {
    auto locked = locked_entry_exists(service, account, cancellable);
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

WriteResult write_now(const std::string& service, const std::string& account, const std::string& secret,
                      GCancellable* cancellable) {
  ValueRef value{secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain")};
  GError* error = nullptr;
  const gboolean stored = secret_password_store_binary_sync(
      &credential_schema(), SECRET_COLLECTION_DEFAULT, service.c_str(), value.value, cancellable, &error, "service",
      service.c_str(), "account", account.c_str(), end_of_attributes);
  if (error != nullptr || stored == FALSE) return std::unexpected(take_error(error, "secret store failed"));
  return {};
}

RemoveResult remove_now(const std::string& service, const std::string& account, GCancellable* cancellable) {
  GError* error = nullptr;
  const gboolean removed = secret_password_clear_sync(&credential_schema(), cancellable, &error, "service",
                                                      service.c_str(), "account", account.c_str(), end_of_attributes);
  if (error != nullptr) return std::unexpected(take_error(error, "secret removal failed"));
  if (removed != FALSE) return true;
  auto locked = locked_entry_exists(service, account, cancellable);
  if (!locked) return std::unexpected(locked.error());
  if (*locked) return std::unexpected(locked_store_text());
  return false;
}

}  // namespace

// Each call copies its texts: past the limit it may still run after this returns.
ReadResult LibsecretStore::read(std::string_view service, std::string_view account) {
  return within_limit<ReadResult>(
      call_limit_, [service = std::string(service), account = std::string(account)](GCancellable* cancellable) {
        return read_now(service, account, cancellable);
      });
}

WriteResult LibsecretStore::write(std::string_view service, std::string_view account, std::string_view secret) {
  return within_limit<WriteResult>(
      call_limit_, [service = std::string(service), account = std::string(account), secret = std::string(secret)](
                       GCancellable* cancellable) { return write_now(service, account, secret, cancellable); });
}

RemoveResult LibsecretStore::remove(std::string_view service, std::string_view account) {
  return within_limit<RemoveResult>(
      call_limit_, [service = std::string(service), account = std::string(account)](GCancellable* cancellable) {
        return remove_now(service, account, cancellable);
      });
}

CredentialStore& system_credential_store() {
  static LibsecretStore store;
  return store;
}

}  // namespace vesk::platform
