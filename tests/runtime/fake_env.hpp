#pragma once
// An environment made of a fixed map, for code that reads variables through an EnvLookup.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.hpp"

namespace vesk::testing {

using EnvMap = std::map<std::string, std::string, std::less<>>;

inline platform::EnvLookup env_of(EnvMap values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) {
      return std::nullopt;
    }
    return found->second;
  };
}

}  // namespace vesk::testing
