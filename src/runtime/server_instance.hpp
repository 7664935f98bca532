#pragma once
// The game instance of a community server joined through an accepted signed launch document:
// "instances/{slug}" below the runtime root with its own game folder, mods and options, on
// top of the Java runtime and the Minecraft/Fabric installation shared with the managed
// profile in "cindral". An instance is never removed; the next play on the same server reuses
// it. Runs on the caller's thread (the play command's worker, which holds the busy flag and
// the runtime lock); only the process-wide install progress is shared; thread-safe.

#include <expected>
#include <filesystem>
#include <string>

#include "install/launch_plan.hpp"
#include "install/managed_profile.hpp"
#include "install/pack_manifest.hpp"
#include "runtime/server_manifest.hpp"

namespace vesk::runtime {

inline constexpr std::string_view instances_folder_rel = "instances/";
inline constexpr std::string_view server_fabric_version = "0.20.1";

struct ServerInstance {
  install::LaunchPlan plan;
  std::string address;  // quick-play "host:port"
};

// The server's pack as a ModManifest: the manifest's version, Minecraft version and files,
// Fabric 0.20.1 for a "modded" server (empty otherwise), never test-only.
[[nodiscard]] install::ModManifest server_pack_of(ServerManifest manifest);

// Address, pack rules, folders, then Java and the game into "cindral", the pack into the
// instance, the game options and the verified plan. The first failure is returned with the
// callee's text unchanged; everything made so far stays. `options` are the installers'
// (the build settings by default; tests pass their fixture world's).
[[nodiscard]] std::expected<ServerInstance, std::string> prepare_server_instance(
    const std::filesystem::path& runtime_root, ServerManifest manifest,
    const install::ManagedProfileOptions& options = {});

}  // namespace vesk::runtime
