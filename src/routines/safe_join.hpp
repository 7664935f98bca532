#pragma once
// Joins an outside-supplied relative path below a folder of ours, refusing anything that could
// leave the folder or pass through a symbolic link. Pure apart from reading file attributes;
// thread-safe.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vesk::routines {

inline constexpr std::string_view forbidden_path_text = "Nepovolená cesta";
inline constexpr std::string_view symlink_in_path_text = "Symbolický odkaz v instalační cestě";

// `relative` is "/"-separated UTF-8. Refused with forbidden_path_text when it is empty, holds a
// NUL, ':' or '\' anywhere, or has an empty, "." or ".." segment (so no leading, trailing or
// doubled slash). Refused with symlink_in_path_text when the root or any prefix of the result,
// the final path included, exists as a symbolic link. Paths that do not exist yet are accepted,
// and a prefix whose attributes cannot be read is passed over. Nothing on disk is changed.
[[nodiscard]] std::expected<std::filesystem::path, std::string> safe_join(const std::filesystem::path& root,
                                                                          std::string_view relative);

}  // namespace vesk::routines
