#pragma once
// The Java probe: runs the installed profile's Java once with the plan's heap size and the
// options that print the VM settings and version, waits for it (at most 30 s), and reports
// how the run went with the head of its log. Blocking; runs on the caller's thread (the
// blocking pool); only the busy flag guards it; thread-safe.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install/temp_file.hpp"
#include "platform/process.hpp"
#include "runtime/installed_profile.hpp"

namespace vesk::runtime {

inline constexpr std::string_view probe_ram_range_text = "Pro test nastav 1024\u20138192 MiB RAM po 512 MiB";
inline constexpr std::string_view probe_output_cut_text = "\n[Výpis zkrácen; celý výstup v logu]";

struct JavaProbe {
  std::uint32_t pid = 0;
  std::optional<std::int32_t> exit_code;
  bool success = false;    // ended by itself within the limit with status 0
  bool timed_out = false;  // killed for running too long
  std::uint64_t duration_ms = 0;
  std::uint32_t ram_mb = 0;
  std::string log_path;  // invalid UTF-8 replaced by U+FFFD
  std::string output;    // head of the log

  bool operator==(const JavaProbe&) const = default;
};

// {"pid","exitCode","success","timedOut","durationMs","ramMb","logPath","output"}.
[[nodiscard]] nlohmann::ordered_json java_probe_json(const JavaProbe& probe);

// The production values; tests shorten them.
struct ProbeLimits {
  std::chrono::milliseconds run_limit{30'000};
  std::chrono::milliseconds poll_interval{50};
};

struct JavaProbeSettings {
  InstalledProfileSettings profile{};
  ProbeLimits limits{};
  install::NanoClock clock = install::system_nanos_since_epoch;  // names the log file
};

// "jvm-probe-{pid}-{nanoseconds}.log".
[[nodiscard]] std::string probe_log_name(std::uint64_t nanos_since_epoch);

// Starts `command` with its output in a new log file at `log_path` (which must not exist),
// waits for it within the limit (killing it at the first poll past the limit) and reads the
// log's head. Failures are I/O texts; a child started before a failure is killed and waited
// for.
[[nodiscard]] std::expected<JavaProbe, std::string> run_probe_process(platform::ProcessSpec command,
                                                                      const std::filesystem::path& log_path,
                                                                      std::uint32_t ram_mb,
                                                                      const ProbeLimits& limits = {});

// Profile, plan, RAM range, log file below root/logs, then the probe.
[[nodiscard]] std::expected<JavaProbe, std::string> probe_java(const std::filesystem::path& root,
                                                               const JavaProbeSettings& settings = {});

// probe_java under the busy flag ("Instalace nebo kontrola již probíhá" when taken).
[[nodiscard]] std::expected<JavaProbe, std::string> run_java_probe(const std::filesystem::path& root,
                                                                   const JavaProbeSettings& settings = {});

}  // namespace vesk::runtime
