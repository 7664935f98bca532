#include "routines/safe_join.hpp"

#include <sys/stat.h>

#include <optional>
#include <vector>

namespace vesk::routines {

namespace {

// Examines the entry itself, not a link's target. A failed examination (missing entry, no
// access) is not a refusal: callers join paths they are about to create.
bool is_symbolic_link(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISLNK(info.st_mode);
}

bool has_forbidden_character(std::string_view relative) {
  return relative.find_first_of(std::string_view(":\\\0", 3)) != std::string_view::npos;
}

bool is_plain_segment(std::string_view segment) { return !segment.empty() && segment != "." && segment != ".."; }

// The segments between the slashes; none when one of them is empty, "." or "..".
std::optional<std::vector<std::string_view>> plain_segments(std::string_view relative) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = relative.find('/', start);
    const std::string_view segment = relative.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!is_plain_segment(segment)) return std::nullopt;
    segments.push_back(segment);
    if (slash == std::string_view::npos) return segments;
    start = slash + 1;
  }
}

std::unexpected<std::string> forbidden() { return std::unexpected(std::string(forbidden_path_text)); }
std::unexpected<std::string> linked() { return std::unexpected(std::string(symlink_in_path_text)); }

}  // namespace

std::expected<std::filesystem::path, std::string> safe_join(const std::filesystem::path& root,
                                                            std::string_view relative) {
  if (relative.empty() || has_forbidden_character(relative)) return forbidden();

  // Every check on the text comes before any look at the disk, so a bad path is reported as
  // such even below a linked root.
  const auto segments = plain_segments(relative);
  if (!segments) return forbidden();

  if (is_symbolic_link(root)) return linked();
  std::filesystem::path joined = root;
  for (const std::string_view segment : *segments) {
    joined /= std::filesystem::path(std::string(segment));
    if (is_symbolic_link(joined)) return linked();
  }
  return joined;
}

}  // namespace vesk::routines
