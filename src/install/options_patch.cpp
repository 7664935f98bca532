#include "install/options_patch.hpp"

#include "install/metadata_files.hpp"
#include "install/optional_text_file.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

constexpr std::string_view options_file = "options.txt";
constexpr std::string_view onboarding_on = "onboardAccessibility:true";
constexpr std::string_view onboarding_off = "onboardAccessibility:false";

}  // namespace

std::string switch_off_accessibility_onboarding(std::string_view text) {
  std::string result;
  result.reserve(text.size() + 1);
  while (!text.empty()) {
    const auto end = text.find('\n');
    const auto line = end == std::string_view::npos ? text : text.substr(0, end + 1);
    text.remove_prefix(line.size());
    if (line.starts_with(onboarding_on)) {
      const auto ending = line.substr(onboarding_on.size());
      if (ending.empty() || ending == "\n" || ending == "\r\n") {
        result.append(onboarding_off).append(ending);
        continue;
      }
    }
    result.append(line);
  }
  return result;
}

std::expected<void, std::string> patch_options_txt(const std::filesystem::path& game_dir) {
  auto path = routines::safe_join(game_dir, options_file);
  if (!path) {
    return std::unexpected(std::move(path.error()));
  }
  auto text = read_optional_text_file(*path, max_options_txt_bytes, options_txt_too_large_text);
  if (!text) {
    return std::unexpected(std::move(text.error()));
  }
  if (!*text) {
    return write_file_atomic(game_dir, options_file, std::string(onboarding_off) + "\n");
  }
  const auto patched = switch_off_accessibility_onboarding(**text);
  if (patched == **text) {
    return {};
  }
  return write_file_atomic(game_dir, options_file, patched);
}

}  // namespace vesk::install
