#pragma once
// The managed profile "cindral" below the runtime root: Java 25, Minecraft 26.3 with
// Fabric 0.20.1 and the Cindral mod pack, brought up to date in that order and proved by
// a verified launch plan. The marker "cindral/ready" (the pack version) records that the
// profile was completed once; a later failure leaves it and the installed files in place.
//
// Thread-safety: runs on the caller's thread (the play command's blocking worker, which
// holds the runtime lock); only the process-wide install progress is shared.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "install/download_file.hpp"
#include "install/install_sources.hpp"
#include "install/launch_plan.hpp"
#include "install/mods_transaction.hpp"
#include "install/pack_manifest.hpp"
#include "routines/http_client.hpp"

namespace vesk::install {

inline constexpr std::string_view managed_profile_rel = "cindral";
inline constexpr std::string_view managed_ready_rel = "cindral/ready";

// What the installation needs besides the root and the pack. Defaults are the build
// settings; tests pass their fixture world's client options, sources and origin.
struct ManagedProfileOptions {
  // None: the installation client of build_http_client().
  std::optional<routines::HttpClientOptions> client_options{};
  InstallSources sources = default_install_sources();
  DownloadLimits limits{};
  ModsTransactionOptions mods{};
};

// `ram_mb` is the stored RAM setting, which the launch plan carries (the caller reads the
// settings). Failures: the path and client texts, "Instalace Javy 25 · {}", "Instalace Minecraftu a
// Fabricu · {}", "Instalace modů · {}", the launch plan's and the marker write's texts.
[[nodiscard]] std::expected<LaunchPlan, std::string> install_managed_profile(const std::filesystem::path& runtime_root,
                                                                             const ModManifest& manifest,
                                                                             std::uint32_t ram_mb,
                                                                             const ManagedProfileOptions& options = {});

// True when "cindral/ready" is a file (links followed); its content is not read.
[[nodiscard]] bool is_cindral_ready(const std::filesystem::path& runtime_root);

}  // namespace vesk::install
