#include "shell/vesk_session.hpp"

#include <algorithm>

#include "vesk/app_identity.hpp"
#include "vesk/deployment.hpp"

namespace vesk::shell {

namespace {

std::unexpected<std::string> unavailable() { return std::unexpected(std::string(store_unavailable_text)); }

std::expected<void, std::string> delete_session_entry(platform::CredentialStore& store, const SessionEntry& entry) {
  // A missing entry counts as deleted.
  if (!store.remove(entry.service, entry.account)) return unavailable();
  return {};
}

}  // namespace

bool is_valid_session_token(std::string_view token) {
  return token.size() == 64 &&
         std::ranges::all_of(token, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

SessionEntry open_session_entry() {
  SessionEntry entry;
  entry.service = std::string(app::identifier) + ".release.session";
  entry.account = std::string(deployment::core_api_origin);
  return entry;
}

std::expected<std::optional<std::string>, std::string> load_session_token(platform::CredentialStore& store) {
  const SessionEntry entry = open_session_entry();
  auto stored = store.read(entry.service, entry.account);
  if (!stored) return unavailable();
  if (!*stored || !is_valid_session_token(**stored)) return std::optional<std::string>{};
  return std::move(*stored);
}

std::expected<void, std::string> store_session_token(platform::CredentialStore& store,
                                                     const std::optional<std::string>& token) {
  const SessionEntry entry = open_session_entry();
  if (!token) return delete_session_entry(store, entry);
  if (!store.write(entry.service, entry.account, *token)) return unavailable();
  return {};
}

std::expected<void, std::string> forget_session_token(platform::CredentialStore& store, std::string_view token) {
  const SessionEntry entry = open_session_entry();
  auto stored = store.read(entry.service, entry.account);
  if (!stored) return unavailable();
  // Only the caller's own token goes: an older window must not remove a newer sign-in.
  if (!*stored || **stored != token) return {};
  return delete_session_entry(store, entry);
}

std::vector<CommandEntry> session_commands(platform::CredentialStore& store) {
  platform::CredentialStore* target = &store;
  const std::string failure(store_unavailable_text);
  std::vector<CommandEntry> entries;

  entries.push_back(CommandEntry{"load_vesk_session", CommandRuns::blocking_pool, true, failure,
                                 with_arguments(
                                     [target](const webshell::AppHandle&) -> CommandResult {
                                       auto token = load_session_token(*target);
                                       if (!token) return std::unexpected(std::move(token.error()));
                                       return value_or_null(*token);
                                     },
                                     arg::app)});

  entries.push_back(
      CommandEntry{"save_vesk_session", CommandRuns::blocking_pool, true, failure,
                   with_arguments(
                       [target](const webshell::AppHandle&, const std::optional<std::string>& token) -> CommandResult {
                         // Checked before the store is touched; null means nothing is to be kept.
                         if (token && !is_valid_session_token(*token))
                           return std::unexpected(std::string(invalid_session_text));
                         auto stored = store_session_token(*target, token);
                         if (!stored) return std::unexpected(std::move(stored.error()));
                         return nlohmann::ordered_json(nullptr);
                       },
                       arg::app, arg::optional_string("token"))});

  entries.push_back(CommandEntry{"forget_vesk_session", CommandRuns::blocking_pool, true, failure,
                                 with_arguments(
                                     [target](const webshell::AppHandle&, const std::string& token) -> CommandResult {
                                       if (!is_valid_session_token(token))
                                         return std::unexpected(std::string(invalid_session_text));
                                       auto forgotten = forget_session_token(*target, token);
                                       if (!forgotten) return std::unexpected(std::move(forgotten.error()));
                                       return nlohmann::ordered_json(nullptr);
                                     },
                                     arg::app, arg::string("token"))});

  return entries;
}

}  // namespace vesk::shell
