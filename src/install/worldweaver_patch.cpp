#include "install/worldweaver_patch.hpp"

#include <nlohmann/json.hpp>

#include "common/json_reader.hpp"
#include "install/canonical_json.hpp"
#include "install/metadata_files.hpp"
#include "install/optional_text_file.hpp"
#include "routines/error_text.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

constexpr std::string_view config_rel = "config/wover/client.json";

bool welcome_screen_shown(const nlohmann::json& document) {
  if (!document.is_object()) {
    return false;
  }
  const auto internal = document.find("internal");
  if (internal == document.end() || !internal->is_object()) {
    return false;
  }
  const auto shown = internal->find("did_present_welcome_screen");
  return shown != internal->end() && shown->is_boolean() && shown->get<bool>();
}

}  // namespace

std::expected<void, std::string> patch_worldweaver_config(const std::filesystem::path& game_dir) {
  auto path = routines::safe_join(game_dir, config_rel);
  if (!path) {
    return std::unexpected(std::move(path.error()));
  }
  auto text = read_optional_text_file(*path, max_worldweaver_config_bytes, worldweaver_config_too_large_text);
  if (!text) {
    return std::unexpected(std::move(text.error()));
  }
  nlohmann::json document = nlohmann::json::object();
  if (*text) {
    auto parsed = json::read_json(**text);
    if (!parsed) {
      return std::unexpected(routines::json_error_text(parsed.error()));
    }
    document = std::move(*parsed);
  }
  if (welcome_screen_shown(document)) {
    return {};
  }
  if (!document.is_object()) {
    return std::unexpected(std::string(invalid_worldweaver_config_text));
  }
  const struct {
    const char* section;
    const char* key;
    bool value;
  } settings[] = {{"internal", "did_present_welcome_screen", true}, {"general", "check_for_new_versions", false}};
  for (const auto& setting : settings) {
    if (!document.contains(setting.section)) {
      document[setting.section] = nlohmann::json::object();
    }
    auto& section = document[setting.section];
    if (!section.is_object()) {
      return std::unexpected(std::string(invalid_worldweaver_section_text));
    }
    section[setting.key] = setting.value;
  }
  return write_file_atomic(game_dir, config_rel, pretty_json_text(document));
}

}  // namespace vesk::install
