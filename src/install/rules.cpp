#include "install/rules.hpp"

#include <algorithm>
#include <regex>

#include "routines/error_text.hpp"

namespace vesk::install {
namespace {

// Compiles the pattern and searches it anywhere in the subject (unanchored).
std::expected<bool, std::string> pattern_found(const std::string& pattern, std::string_view subject) {
  try {
    const std::regex expression(pattern);
    return std::regex_search(subject.begin(), subject.end(), expression);
  } catch (const std::regex_error& error) {
    return std::unexpected(routines::regex_error_text(error));
  }
}

// The "os" conditions; all three are evaluated so that a bad pattern always fails.
std::expected<bool, std::string> os_matches(const nlohmann::json& os, const platform::GamePlatform& host) {
  if (!os.is_object()) {
    return true;
  }
  bool matches = true;
  if (const auto name = os.find("name"); name != os.end() && name->is_string()) {
    matches = matches && name->get_ref<const std::string&>() == host.rules_os_name;
  }
  if (const auto arch = os.find("arch"); arch != os.end() && arch->is_string()) {
    const auto found = pattern_found(arch->get_ref<const std::string&>(), host.rules_arch);
    if (!found) {
      return found;
    }
    matches = matches && *found;
  }
  if (const auto version = os.find("version"); version != os.end() && version->is_string()) {
    const auto found = pattern_found(version->get_ref<const std::string&>(), host.rules_os_version);
    if (!found) {
      return found;
    }
    matches = matches && *found;
  }
  return matches;
}

}  // namespace

std::expected<bool, std::string> rules_allow(const nlohmann::json& entry, const platform::GamePlatform& host) {
  if (!entry.is_object()) {
    return true;
  }
  const auto rules = entry.find("rules");
  if (rules == entry.end()) {
    return true;
  }
  if (!rules->is_array()) {
    return std::unexpected(std::string("Neplatná pravidla"));
  }
  bool allowed = false;
  for (const auto& rule : *rules) {
    const auto action = rule.is_object() ? rule.find("action") : rule.end();
    if (!rule.is_object() || action == rule.end() || !action->is_string()) {
      return std::unexpected(std::string("Chybí metadata: action"));
    }
    const auto& action_text = action->get_ref<const std::string&>();
    if (action_text != "allow" && action_text != "disallow") {
      return std::unexpected(std::string("Neplatná akce pravidla"));
    }
    bool matches = true;
    if (const auto os = rule.find("os"); os != rule.end()) {
      const auto os_result = os_matches(*os, host);
      if (!os_result) {
        return os_result;
      }
      matches = *os_result;
    }
    if (const auto features = rule.find("features"); features != rule.end()) {
      if (!features->is_object()) {
        return std::unexpected(std::string("Neplatné features"));
      }
      for (const auto& required : *features) {
        // No feature is enabled: only a required false can match.
        if (!required.is_boolean() || required.get<bool>()) {
          matches = false;
        }
      }
    }
    if (matches) {
      allowed = action_text == "allow";
    }
  }
  return allowed;
}

std::expected<void, std::string> for_each_allowed(const nlohmann::json::array_t& entries,
                                                  const platform::GamePlatform& host,
                                                  const AllowedEntryVisitor& visit) {
  for (const auto& entry : entries) {
    const auto allowed = rules_allow(entry, host);
    if (!allowed) {
      return std::unexpected(allowed.error());
    }
    if (!*allowed) {
      continue;
    }
    if (auto visited = visit(entry); !visited) {
      return visited;
    }
  }
  return {};
}

bool is_skipped_native(std::string_view path, const platform::GamePlatform& host) {
  return std::ranges::any_of(host.refused_native_suffixes,
                             [path](std::string_view suffix) { return path.ends_with(suffix); });
}

bool is_wanted_library(std::string_view path, const platform::GamePlatform& host) {
  return !is_skipped_native(path, host);
}

bool is_native_archive(std::string_view path, const platform::GamePlatform& host) {
  return path.ends_with(host.native_suffix);
}

}  // namespace vesk::install
