#include "runtime/server_instance.hpp"

#include <system_error>
#include <utility>

#include "install/install_progress.hpp"
#include "install/java_runtime.hpp"
#include "install/minecraft_install.hpp"
#include "install/mods_transaction.hpp"
#include "install/options_patch.hpp"
#include "install/server_pack_rules.hpp"
#include "routines/error_text.hpp"
#include "routines/http_client.hpp"
#include "routines/safe_join.hpp"
#include "runtime/server_address.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {
namespace {

constexpr std::string_view modded_kind = "modded";

std::expected<void, std::string> create_folder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return std::unexpected(routines::io_error_text(error));
  return {};
}

std::expected<routines::HttpClient, std::string> installation_client(const install::ManagedProfileOptions& options) {
  if (options.client_options) return routines::HttpClient::create(*options.client_options);
  return routines::build_http_client();
}

}  // namespace

install::ModManifest server_pack_of(ServerManifest manifest) {
  install::ModManifest pack;
  pack.version = std::move(manifest.version);
  pack.minecraft_version = std::move(manifest.minecraft_version);
  pack.fabric_version = manifest.kind == modded_kind ? std::string(server_fabric_version) : std::string();
  pack.test_only = false;
  pack.files = std::move(manifest.files);
  return pack;
}

std::expected<ServerInstance, std::string> prepare_server_instance(const std::filesystem::path& runtime_root,
                                                                   ServerManifest manifest,
                                                                   const install::ManagedProfileOptions& options) {
  auto address = server_address(manifest.host, manifest.port);
  if (!address) return std::unexpected(std::move(address.error()));
  const bool modded = manifest.kind == modded_kind;
  const std::string slug = manifest.slug;
  const install::ModManifest pack = server_pack_of(std::move(manifest));
  if (auto valid = install::validate_server_pack(pack, options.mods.policy); !valid)
    return std::unexpected(std::move(valid.error()));

  auto instance_dir = routines::safe_join(runtime_root, std::string(instances_folder_rel) + slug);
  if (!instance_dir) return std::unexpected(std::move(instance_dir.error()));
  auto game_dir = routines::safe_join(*instance_dir, "game");
  if (!game_dir) return std::unexpected(std::move(game_dir.error()));
  if (auto made = create_folder(*game_dir); !made) return std::unexpected(std::move(made.error()));
  auto shared_dir = routines::safe_join(runtime_root, install::managed_profile_rel);
  if (!shared_dir) return std::unexpected(std::move(shared_dir.error()));
  auto shared_game_dir = routines::safe_join(*shared_dir, "game");
  if (!shared_game_dir) return std::unexpected(std::move(shared_game_dir.error()));
  if (auto made = create_folder(*shared_game_dir); !made) return std::unexpected(std::move(made.error()));

  install::reset_downloaded_bytes();
  auto client = installation_client(options);
  if (!client) return std::unexpected(std::move(client.error()));
  auto java_home = install::install_java_runtime(*client, *shared_dir, options.sources, options.limits);
  if (!java_home) return std::unexpected(std::move(java_home.error()));
  if (auto game = install::install_minecraft_fabric(*client, *shared_game_dir, modded, options.sources, options.limits);
      !game)
    return std::unexpected(std::move(game.error()));
  // A vanilla server's pack has no files; it goes through the same transaction.
  if (auto mods = install::install_managed_pack(*instance_dir, pack, *shared_dir, true, options.mods); !mods)
    return std::unexpected(std::move(mods.error()));
  if (auto patched = install::patch_options_txt(*game_dir); !patched)
    return std::unexpected(std::move(patched.error()));

  auto plan = install::build_launch_plan(install::LaunchPlanRequest{
      .ram_mb = load_ram_setting(runtime_root),
      .game_dir = std::move(*game_dir),
      .shared_dir = std::move(*shared_game_dir),
      .java_home = std::move(*java_home),
      .mode = modded ? install::LaunchMode::Fabric : install::LaunchMode::Vanilla,
      .pins = options.sources.pins,
      .game_platform = options.sources.game_platform,
  });
  if (!plan) return std::unexpected(std::move(plan.error()));
  return ServerInstance{std::move(*plan), std::move(*address)};
}

}  // namespace vesk::runtime
