#pragma once
// The file-system changes of the mods transaction, each announced to the step hook
// before it is made (so a test can stop the process at any one of them). Folder renames
// never merge into or replace an existing folder. Failures are I/O display texts.
//
// Thread-safety: plain functions over the file system; any thread.

#include <expected>
#include <filesystem>
#include <string>

namespace vesk::install {

// True when the path's metadata, following links, can be read.
[[nodiscard]] bool path_exists(const std::filesystem::path& path);

// A plain create: fails when the folder exists or its parent is missing.
[[nodiscard]] std::expected<void, std::string> create_folder(const std::filesystem::path& path);

// Creates the folder with every missing parent.
[[nodiscard]] std::expected<void, std::string> create_folders(const std::filesystem::path& path);

// Renames a folder onto a name that must not exist yet.
[[nodiscard]] std::expected<void, std::string> rename_folder(const std::filesystem::path& from,
                                                             const std::filesystem::path& to);

// Renames a file onto its target, replacing an existing file.
[[nodiscard]] std::expected<void, std::string> rename_file(const std::filesystem::path& from,
                                                           const std::filesystem::path& to);

// Removes one file (or link) when it is there; a missing one is success.
[[nodiscard]] std::expected<void, std::string> remove_file(const std::filesystem::path& path);

// Removes a folder and everything inside it, entry by entry; links are removed, never
// followed. A missing folder is success.
[[nodiscard]] std::expected<void, std::string> remove_tree(const std::filesystem::path& path);

}  // namespace vesk::install
