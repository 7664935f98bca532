#include "platform/environment.hpp"

#include <cstdlib>

namespace vesk::platform {

std::optional<std::string> process_env(std::string_view name) {
  const std::string key(name);
  // secure_getenv: a set-user-id start must not be steered by the caller's environment.
  const char* value = ::secure_getenv(key.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace vesk::platform
