#pragma once
// The two read-only commands answered in place on the thread that delivers the call:
// runtime_install_progress (a copy of the install progress) and runtime_selected_version
// (the pack version installed for one server instance). They take neither the busy flag nor
// the runtime lock and change nothing. Thread-safe.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "install/install_progress.hpp"
#include "install/pack_policy.hpp"

namespace vesk::runtime {

inline constexpr std::string_view progress_unavailable_phase = "Nedostupné";

// One moment of the progress; the fallback record with progress_unavailable_phase when the
// state is poisoned. Never fails.
[[nodiscard]] install::InstallProgress read_install_progress(
    const install::InstallProgressState& progress = install::install_progress_state());

// The six camelCase keys in order; texts with invalid UTF-8 are decoded lossily so the answer
// can always be written.
[[nodiscard]] nlohmann::ordered_json install_progress_record(const install::InstallProgress& progress);

// `runtime_root` is the resolved root or its failure text. Fails with
// "Invalid server selection" for a malformed slug, with the root's or safe_join's text;
// every problem with the receipt itself is none.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> selected_instance_version(
    const std::expected<std::filesystem::path, std::string>& runtime_root, std::string_view slug,
    const install::PackPolicy& policy = {});

}  // namespace vesk::runtime
