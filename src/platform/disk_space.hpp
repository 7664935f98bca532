#pragma once
// Free space on the volume that holds a folder, as much as the calling user may still
// write (blocks reserved for the administrator and user quotas are left out). Blocking
// system call; thread-safe.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <system_error>

namespace vesk::platform {

// Bytes available to the caller on the volume of `folder`, which must exist. A value too
// large for 64 bits reads as the largest one.
[[nodiscard]] std::expected<std::uint64_t, std::error_code> available_disk_bytes(const std::filesystem::path& folder);

// The query as a value, so callers can be given another one in tests.
using DiskSpaceQuery = std::function<std::expected<std::uint64_t, std::error_code>(const std::filesystem::path&)>;

}  // namespace vesk::platform
