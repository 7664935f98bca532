#pragma once
// The stored sign-in: one credential-store entry holding the player's Core API token, read,
// replaced and deleted by three commands. Nothing is kept in memory between calls. The functions
// block on the store (run them on the blocking pool); thread-safe.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/credential_store.hpp"
#include "shell/command_entry.hpp"

namespace vesk::shell {

inline constexpr std::string_view invalid_session_text = "Invalid Vesk session.";
inline constexpr std::string_view store_unavailable_text = "The system credential store is unavailable.";

// Exactly 64 bytes, each 0-9 or a-f (upper-case letters and anything else are invalid).
[[nodiscard]] bool is_valid_session_token(std::string_view token);

// Names one entry; opening it does not touch the store.
struct SessionEntry {
  std::string service;  // "<application identifier>.release.session"
  std::string account;  // the Core API origin setting as configured, untrimmed
};
[[nodiscard]] SessionEntry open_session_entry();

// Blocking bodies of the three commands; every store failure other than a missing entry gives
// store_unavailable_text.
// The stored token, or none when there is no entry or its value is not a valid token (a
// malformed value is left where it is).
[[nodiscard]] std::expected<std::optional<std::string>, std::string> load_session_token(
    platform::CredentialStore& store);
// Writes the token (creating or replacing the entry); none deletes the entry.
[[nodiscard]] std::expected<void, std::string> store_session_token(platform::CredentialStore& store,
                                                                   const std::optional<std::string>& token);
// Deletes the entry only when it holds exactly `token`; otherwise leaves it alone.
[[nodiscard]] std::expected<void, std::string> forget_session_token(platform::CredentialStore& store,
                                                                    std::string_view token);

// load_vesk_session, save_vesk_session and forget_vesk_session on `store`, which must outlive
// the table they join.
[[nodiscard]] std::vector<CommandEntry> session_commands(platform::CredentialStore& store);

}  // namespace vesk::shell
