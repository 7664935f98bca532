#pragma once
// Reading environment variables through a function that tests can replace. Thread-safe as long
// as nobody changes the process environment meanwhile.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vesk::platform {

// Value of a variable, or none when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment.
[[nodiscard]] std::optional<std::string> process_env(std::string_view name);

}  // namespace vesk::platform
