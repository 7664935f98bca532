#include "runtime/runtime_status.hpp"

#include <system_error>
#include <utility>

#include "common/utf8.hpp"
#include "install/installed_pack.hpp"
#include "install/managed_profile.hpp"
#include "routines/error_text.hpp"
#include "routines/runtime_busy.hpp"
#include "runtime/settings.hpp"

namespace vesk::runtime {

nlohmann::ordered_json runtime_status_json(const RuntimeStatus& status) {
  nlohmann::ordered_json out;
  out["os"] = status.os;
  out["arch"] = status.arch;
  out["root"] = status.root;
  out["prepared"] = status.prepared;
  out["java"] = status.java ? java_info_json(*status.java) : nlohmann::ordered_json(nullptr);
  out["managedJava"] = status.managed_java;
  out["freeBytes"] = status.free_bytes ? nlohmann::ordered_json(*status.free_bytes) : nlohmann::ordered_json(nullptr);
  out["ramMb"] = status.ram_mb;
  out["installedVersion"] = status.installed_version ? nlohmann::ordered_json(*status.installed_version)
                                                     : nlohmann::ordered_json(nullptr);
  out["cindralProfileReady"] = status.cindral_profile_ready;
  out["managedCindralReady"] = status.managed_cindral_ready;
  return out;
}

std::optional<std::uint64_t> free_bytes_near(const std::filesystem::path& root,
                                             const platform::DiskSpaceQuery& disk_space) {
  std::filesystem::path folder = root;
  while (!folder.empty()) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) {
      auto bytes = disk_space(folder);
      if (!bytes) return std::nullopt;
      return *bytes;
    }
    auto parent = folder.parent_path();
    if (parent == folder) break;
    folder = std::move(parent);
  }
  return std::nullopt;
}

bool is_runtime_prepared(const std::filesystem::path& root) {
  for (const char* name : {"game", "java", "downloads"}) {
    std::error_code error;
    if (!std::filesystem::is_directory(root / name, error)) return false;
  }
  return true;
}

RuntimeStatus collect_runtime_status(const std::filesystem::path& root, const RuntimeStatusSources& sources) {
  RuntimeStatus status;
  status.ram_mb = load_ram_setting(root);
  status.java = select_status_java(root, sources.env, sources.game_platform);
  status.managed_java = status.java && status.java->source == managed_java_source;
  status.root = decode_utf8_lossy(root.string());
  status.prepared = is_runtime_prepared(root);
  status.free_bytes = free_bytes_near(root, sources.disk_space);
  status.installed_version = install::installed_pack_version(root, sources.policy);
  status.cindral_profile_ready = find_installed_profile(sources.profile).has_value();
  status.managed_cindral_ready = install::is_cindral_ready(root);
  status.os = std::string(sources.game_platform.status_os);
  status.arch = std::string(sources.game_platform.status_arch);
  return status;
}

std::expected<void, std::string> prepare_runtime_dirs(const std::filesystem::path& root) {
  for (const char* name : {"game", "java", "downloads"}) {
    std::error_code error;
    std::filesystem::create_directories(root / name, error);
    if (error) return std::unexpected(routines::io_error_text(error));
  }
  return {};
}

std::expected<RuntimeStatus, std::string> prepare_runtime(const std::filesystem::path& root,
                                                          const RuntimeStatusSources& sources) {
  if (auto prepared = prepare_runtime_dirs(root); !prepared) return std::unexpected(std::move(prepared.error()));
  return collect_runtime_status(root, sources);
}

std::expected<void, std::string> check_ram_setting(std::uint32_t ram_mb) {
  if (!is_usable_ram_mb(ram_mb)) return std::unexpected(std::string(ram_range_text));
  return {};
}

std::expected<RuntimeStatus, std::string> save_ram_setting(const std::filesystem::path& root, std::uint32_t ram_mb,
                                                           const RuntimeStatusSources& sources) {
  if (auto written = write_settings_file(root, Settings{ram_mb}); !written)
    return std::unexpected(std::move(written.error()));
  return collect_runtime_status(root, sources);
}

std::expected<RuntimeStatus, std::string> run_runtime_install(const std::filesystem::path&,
                                                              install::InstallProgressState& progress) {
  if (!routines::try_take_runtime_busy()) return std::unexpected(std::string(install_running_text));
  // Both setters are silent no-ops once the progress is poisoned.
  progress.reset_downloaded_bytes();
  progress.set_phase(install_interrupted_phase, 0);
  routines::release_runtime_busy();
  return std::unexpected(std::string(test_installer_only_text));
}

}  // namespace vesk::runtime
