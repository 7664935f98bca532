#include "webshell/capability.hpp"

#include <system_error>

namespace vesk::webshell {

std::string not_allowed_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::expected<const CommandScope*, std::string> admit(const Capability& capability, std::string_view command,
                                                      std::string_view window_label, bool local) {
  auto found = capability.allowed.find(command);
  if (found == capability.allowed.end()) return std::unexpected(not_allowed_text(command));
  for (const CommandGrant& grant : found->second) {
    if (grant.local_only && !local) continue;
    if (!glob_match(grant.window_pattern, window_label, false)) continue;
    if (!grant.scope) return nullptr;
    auto scope = capability.scopes.find(*grant.scope);
    // A grant naming a scope that does not exist admits nothing rather than everything.
    if (scope == capability.scopes.end()) continue;
    return &scope->second;
  }
  return std::unexpected(not_allowed_text(command));
}

namespace {

bool glob_at(std::string_view p, std::string_view t, bool sep) {
  while (!p.empty()) {
    if (p.starts_with("**")) {
      std::string_view rest = p.substr(2);
      // "a/**/b" also matches "a/b".
      if (rest.starts_with("/") && glob_at(rest.substr(1), t, sep)) return true;
      for (std::size_t i = 0; i <= t.size(); ++i)
        if (glob_at(rest, t.substr(i), sep)) return true;
      return false;
    }
    if (p.front() == '*') {
      std::string_view rest = p.substr(1);
      for (std::size_t i = 0; i <= t.size(); ++i) {
        if (glob_at(rest, t.substr(i), sep)) return true;
        if (i < t.size() && sep && t[i] == '/') return false;
      }
      return false;
    }
    if (t.empty()) return false;
    if (p.front() == '\\' && p.size() >= 2) {
      // An escaped character matches only itself.
      if (p[1] != t.front()) return false;
      p.remove_prefix(2);
      t.remove_prefix(1);
      continue;
    }
    if (p.front() == '?') {
      if (sep && t.front() == '/') return false;
    } else if (p.front() != t.front()) {
      return false;
    }
    p.remove_prefix(1);
    t.remove_prefix(1);
  }
  return t.empty();
}

std::filesystem::path resolved_or_lexical(const std::filesystem::path& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(path, error);
  return error ? path.lexically_normal() : canonical;
}

}  // namespace

std::string escape_glob(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string expand_path_pattern(std::string_view pattern, const std::filesystem::path& app_data_dir) {
  constexpr std::string_view variable = "$APPDATA";
  if (!pattern.starts_with(variable)) return std::string(pattern);
  std::string base = resolved_or_lexical(app_data_dir).generic_string();
  while (base.size() > 1 && base.ends_with('/')) base.pop_back();
  // The folder's own name is literal text: only the pattern's tail is a glob.
  return escape_glob(base) + std::string(pattern.substr(variable.size()));
}

namespace {

bool any_path_match(const std::vector<ScopeEntry>& entries, const std::string& path,
                    const std::filesystem::path& app_data_dir) {
  for (const ScopeEntry& entry : entries)
    if (entry.kind == ScopeEntry::Kind::path &&
        glob_match(expand_path_pattern(entry.pattern, app_data_dir), path, true))
      return true;
  return false;
}

bool any_url_match(const std::vector<ScopeEntry>& entries, std::string_view href) {
  for (const ScopeEntry& entry : entries)
    if (entry.kind == ScopeEntry::Kind::url && glob_match(entry.pattern, href, false)) return true;
  return false;
}

}  // namespace

bool glob_match(std::string_view pattern, std::string_view text, bool literal_separator) {
  return glob_at(pattern, text, literal_separator);
}

bool path_in_scope(const CommandScope& scope, const std::filesystem::path& resolved,
                   const std::filesystem::path& app_data_dir) {
  std::string path = resolved.lexically_normal().generic_string();
  while (path.size() > 1 && path.ends_with('/')) path.pop_back();
  if (any_path_match(scope.deny, path, app_data_dir)) return false;
  return any_path_match(scope.allow, path, app_data_dir);
}

bool url_in_scope(const CommandScope& scope, std::string_view href) {
  if (any_url_match(scope.deny, href)) return false;
  return any_url_match(scope.allow, href);
}

}  // namespace vesk::webshell
