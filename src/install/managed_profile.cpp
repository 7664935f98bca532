#include "install/managed_profile.hpp"

#include <sys/stat.h>

#include <system_error>

#include "install/install_progress.hpp"
#include "install/java_runtime.hpp"
#include "install/metadata_files.hpp"
#include "install/minecraft_install.hpp"
#include "routines/error_text.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

std::expected<routines::HttpClient, std::string> installation_client(const ManagedProfileOptions& options) {
  if (options.client_options) {
    return routines::HttpClient::create(*options.client_options);
  }
  return routines::build_http_client();
}

}  // namespace

std::expected<LaunchPlan, std::string> install_managed_profile(const std::filesystem::path& runtime_root,
                                                               const ModManifest& manifest, std::uint32_t ram_mb,
                                                               const ManagedProfileOptions& options) {
  auto pack_root = routines::safe_join(runtime_root, managed_profile_rel);
  if (!pack_root) {
    return std::unexpected(std::move(pack_root.error()));
  }
  auto game_dir = routines::safe_join(*pack_root, "game");
  if (!game_dir) {
    return std::unexpected(std::move(game_dir.error()));
  }
  std::error_code error;
  std::filesystem::create_directories(*game_dir, error);
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  reset_downloaded_bytes();
  auto client = installation_client(options);
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  auto java_home = install_java_runtime(*client, *pack_root, options.sources, options.limits);
  if (!java_home) {
    return std::unexpected("Instalace Javy 25 · " + java_home.error());
  }
  if (auto game = install_minecraft_fabric(*client, *game_dir, true, options.sources, options.limits); !game) {
    return std::unexpected("Instalace Minecraftu a Fabricu · " + game.error());
  }
  if (auto mods = install_managed_pack(*pack_root, manifest, std::nullopt, false, options.mods); !mods) {
    return std::unexpected("Instalace modů · " + mods.error());
  }
  set_install_phase("Cindral · verifying", 1);
  auto plan = build_launch_plan(LaunchPlanRequest{.ram_mb = ram_mb,
                                                  .game_dir = *game_dir,
                                                  .shared_dir = *game_dir,
                                                  .java_home = *java_home,
                                                  .mode = LaunchMode::Fabric,
                                                  .pins = options.sources.pins,
                                                  .game_platform = options.sources.game_platform});
  if (!plan) {
    return std::unexpected(std::move(plan.error()));
  }
  if (auto marked = write_file_atomic(*pack_root, "ready", manifest.version); !marked) {
    return std::unexpected(std::move(marked.error()));
  }
  tick_install_progress();
  return std::move(*plan);
}

bool is_cindral_ready(const std::filesystem::path& runtime_root) {
  auto marker = routines::safe_join(runtime_root, managed_ready_rel);
  if (!marker) {
    return false;
  }
  struct stat info {};
  return ::stat(marker->c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace vesk::install
