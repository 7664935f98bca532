#pragma once
// The last line of the blocked-content policy: the SHA-256 of a file already on disk against the
// blocked list. Reads the file, changes nothing; thread-safe.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "vesk/deployment.hpp"

namespace vesk::install {

inline constexpr std::string_view blocked_content_text = "Blocked modpack content";

// Success, or the I/O error's text (open), the hashing routine's text (read error, over 1 GiB), or
// blocked_content_text. `blocked_sha256` holds lower-case digests.
[[nodiscard]] std::expected<void, std::string> check_blocked_content(
    const std::filesystem::path& path,
    std::span<const std::string_view> blocked_sha256 = deployment::blocked_content_sha256);

}  // namespace vesk::install
