#include "runtime/inline_commands.hpp"

#include <utility>

#include "common/utf8.hpp"
#include "install/pack_receipt.hpp"
#include "routines/safe_join.hpp"
#include "runtime/launch_document.hpp"

namespace vesk::runtime {

install::InstallProgress read_install_progress(const install::InstallProgressState& progress) {
  if (auto copy = progress.snapshot()) return std::move(*copy);
  install::InstallProgress fallback;
  fallback.phase = std::string(progress_unavailable_phase);
  return fallback;
}

nlohmann::ordered_json install_progress_record(const install::InstallProgress& progress) {
  nlohmann::ordered_json out;
  out["phase"] = decode_utf8_lossy(progress.phase);
  out["current"] = progress.current;
  out["total"] = progress.total;
  out["downloadedBytes"] = progress.downloaded_bytes;
  out["fileName"] = decode_utf8_lossy(progress.file_name);
  out["remainingBytes"] = progress.remaining_bytes ? nlohmann::ordered_json(*progress.remaining_bytes)
                                                   : nlohmann::ordered_json(nullptr);
  return out;
}

std::expected<std::optional<std::string>, std::string> selected_instance_version(
    const std::expected<std::filesystem::path, std::string>& runtime_root, std::string_view slug,
    const install::PackPolicy& policy) {
  if (!is_server_slug(slug)) return std::unexpected(std::string(invalid_server_selection_text));
  if (!runtime_root) return std::unexpected(runtime_root.error());
  auto instance = routines::safe_join(*runtime_root, "instances/" + std::string(slug));
  if (!instance) return std::unexpected(std::move(instance.error()));
  auto receipt = install::load_pack_receipt(*instance, true, policy);
  if (!receipt) return std::optional<std::string>{};
  return std::optional<std::string>(std::move(receipt->version));
}

}  // namespace vesk::runtime
