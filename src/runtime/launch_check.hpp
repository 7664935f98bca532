#pragma once
// The launch check: a dry run of a launch of the profile installed with the official
// launcher, answered as the summary of its verified launch plan. Blocking; runs on the
// caller's thread (the blocking pool); only the process-wide busy flag guards it;
// thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install/launch_plan.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/installed_profile.hpp"

namespace vesk::runtime {

// The busy answer of the launch check and the Java probe.
inline constexpr std::string_view check_busy_text = "Instalace nebo kontrola již probíhá";

// Runs `body` (returning std::expected<T, std::string>) holding the busy flag:
// check_busy_text when another operation holds it; the flag is free again after every outcome.
template <typename Body>
[[nodiscard]] auto run_as_check(Body&& body) -> decltype(body()) {
  const auto guard = routines::RuntimeGuard::try_take();
  if (!guard) {
    return std::unexpected(std::string(check_busy_text));
  }
  return body();
}

// The summary of a verified plan: its first eleven fields.
using LaunchCheck = install::LaunchCheck;

[[nodiscard]] LaunchCheck launch_check_of(const install::LaunchPlan& plan);

// One object with all eleven camelCase keys in field order.
[[nodiscard]] nlohmann::ordered_json launch_check_json(const LaunchCheck& check);

// The installed profile's plan summary. A profile that is not found or not accepted
// answers unsupported_profile_text (its own reason is not shown); a plan failure its text.
[[nodiscard]] std::expected<LaunchCheck, std::string> build_launch_check(const std::filesystem::path& root,
                                                                         const InstalledProfileSettings& settings = {});

// build_launch_check under the busy flag: check_busy_text when it is taken; the flag is
// freed again after every outcome.
[[nodiscard]] std::expected<LaunchCheck, std::string> run_launch_check(const std::filesystem::path& root,
                                                                       const InstalledProfileSettings& settings = {});

}  // namespace vesk::runtime
