#pragma once
// Fetches a list of files into one root with up to twelve workers, skipping files that
// are already present and valid, and keeps the install progress current. Runs on the
// caller's thread and returns only after every worker thread has ended. Thread-safe.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "install/download_driver.hpp"
#include "install/download_file.hpp"
#include "install/download_item.hpp"

namespace vesk::install {

// True when the item must be downloaded (missing, wrong, or its path refused, so that
// its download reports the refusal).
[[nodiscard]] bool keep_unverified_item(const std::filesystem::path& root, const DownloadItem& item,
                                        const DownloadLimits& limits = {});

// download_file, and once more at once when it fails; "{path} · {second error}".
[[nodiscard]] std::expected<void, std::string> download_with_retry(const DownloadItem& item,
                                                                   const routines::HttpClient& client,
                                                                   const std::filesystem::path& root,
                                                                   const DownloadLimits& limits = {});

// Sets the phase (label, item count), ticks present items, sets the remaining bytes
// and runs the workers.
[[nodiscard]] std::expected<void, std::string> download_all(const routines::HttpClient& client,
                                                            const std::filesystem::path& root, std::string_view label,
                                                            std::span<const DownloadItem> items,
                                                            const DownloadLimits& limits = {});

// The same driver with the fetch of one item and the thread start given (tests).
[[nodiscard]] std::expected<void, std::string> download_all_with(const std::filesystem::path& root,
                                                                 std::string_view label,
                                                                 std::span<const DownloadItem> items,
                                                                 const ItemFetcher& fetch, const ThreadStarter& starter,
                                                                 const DownloadLimits& limits = {});

}  // namespace vesk::install
