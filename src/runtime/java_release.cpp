#include "runtime/java_release.hpp"

#include <algorithm>

#include "common/utf8.hpp"
#include "install/launch_plan.hpp"
#include "install/metadata_files.hpp"

namespace vesk::runtime {
namespace {

bool is_java25_version_line(std::string_view line) {
  return line == "JAVA_VERSION=\"25\"" || line.starts_with("JAVA_VERSION=\"25.");
}

bool is_x64_arch_line(std::string_view line) { return line == "OS_ARCH=\"amd64\"" || line == "OS_ARCH=\"x86_64\""; }

}  // namespace

std::vector<std::string_view> release_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::optional<std::string> read_release_file(const std::filesystem::path& file) {
  auto text = install::read_whole_file(file);
  if (!text || !is_valid_utf8(*text)) {
    return std::nullopt;
  }
  return std::move(*text);
}

bool is_java25_x64_release(std::string_view text) {
  const auto lines = release_lines(text);
  return std::ranges::any_of(lines, is_java25_version_line) && std::ranges::any_of(lines, is_x64_arch_line);
}

std::optional<std::string> release_version_value(std::string_view text) {
  auto version = install::release_java_version(text);
  if (!version) {
    return std::nullopt;
  }
  return std::move(*version);
}

}  // namespace vesk::runtime
