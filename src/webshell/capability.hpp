#pragma once
// The permission set the shell applies to plugin commands ("plugin:<part>|<command>"):
// which windows may call which command, from where, and on which paths or URLs.
// Immutable after construction; thread-safe to share.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::webshell {

struct ScopeEntry {
  enum class Kind { path, url };
  Kind kind = Kind::path;
  // A glob. Paths may begin with "$APPDATA" (the application's data folder); in a path
  // "*" stays inside one component and "**" crosses them. In a URL "*" and "**" match anything.
  std::string pattern;
};

struct CommandScope {
  std::vector<ScopeEntry> allow;
  std::vector<ScopeEntry> deny;
};

struct CommandGrant {
  std::string window_pattern;  // glob over window labels
  bool local_only = true;      // only the application's own pages, never a remote origin
  std::optional<std::uint32_t> scope;
};

struct Capability {
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed;  // by full command name
  std::map<std::uint32_t, CommandScope> scopes;
};

// The text a refused call fails with: "Command {name} not allowed by ACL".
std::string not_allowed_text(std::string_view command);

// Admits a plugin call from window `window_label`; `local` says it came from the
// application's own pages. Gives the scope of the grant that applied (null when that
// grant has none), or the refusal text.
[[nodiscard]] std::expected<const CommandScope*, std::string> admit(const Capability& capability,
                                                                    std::string_view command,
                                                                    std::string_view window_label, bool local);

// Glob match; with `literal_separator` a "*" or "?" never matches '/'. A backslash makes the
// character after it literal.
bool glob_match(std::string_view pattern, std::string_view text, bool literal_separator);

// `text` with every glob character ("*", "?", "[", "]", "\\") escaped, so it matches only itself.
[[nodiscard]] std::string escape_glob(std::string_view text);

// A path pattern with a leading "$APPDATA" replaced by the data folder (its links resolved,
// its glob characters escaped).
[[nodiscard]] std::string expand_path_pattern(std::string_view pattern, const std::filesystem::path& app_data_dir);

// Whether a path (already absolute and with symbolic links resolved) is inside the scope.
// `app_data_dir` replaces "$APPDATA" in the patterns (its own links resolved here too).
bool path_in_scope(const CommandScope& scope, const std::filesystem::path& resolved,
                   const std::filesystem::path& app_data_dir);

// Whether a URL (its canonical serialisation) is inside the scope.
bool url_in_scope(const CommandScope& scope, std::string_view href);

}  // namespace vesk::webshell
