#include "install/metadata_files.hpp"

#include "common/json_reader.hpp"
#include "platform/regular_file.hpp"
#include "routines/error_text.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {

std::expected<std::filesystem::path, std::string> create_parent_folder(const std::filesystem::path& target) {
  if (!target.has_parent_path() || !target.has_relative_path()) {
    return std::unexpected(std::string("Chybí adresář"));
  }
  auto parent = target.parent_path();
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  return parent;
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& root, std::string_view rel,
                                                   std::span<const std::uint8_t> bytes, const NanoClock& clock) {
  const auto target = routines::safe_join(root, rel);
  if (!target) {
    return std::unexpected(target.error());
  }
  const auto parent = create_parent_folder(*target);
  if (!parent) {
    return std::unexpected(parent.error());
  }
  auto temp = TempFile::create(*parent, metadata_temp_prefix, clock);
  if (!temp) {
    return std::unexpected(temp.error());
  }
  if (auto written = temp->write(bytes); !written) {
    return written;
  }
  if (auto synced = temp->sync(); !synced) {
    return synced;
  }
  return temp->commit(*target);
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& root, std::string_view rel,
                                                   std::string_view text, const NanoClock& clock) {
  return write_file_atomic(
      root, rel, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), clock);
}

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path, std::uint64_t cap_bytes) {
  auto bytes = platform::read_regular_file(path, cap_bytes, platform::FileLinks::follow);
  if (!bytes) {
    return std::unexpected(bytes.error().text());
  }
  return std::move(*bytes);
}

std::expected<nlohmann::json, std::string> read_json_file(const std::filesystem::path& root, std::string_view rel) {
  const auto path = routines::safe_join(root, rel);
  if (!path) {
    return std::unexpected(path.error());
  }
  // safe_join has refused links on the way; refusing one here too closes the gap to the open.
  const auto bytes = platform::read_regular_file(*path, max_json_file_bytes, platform::FileLinks::refuse);
  if (!bytes) {
    if (bytes.error().kind == platform::ReadFailureKind::too_large) {
      return std::unexpected("Příliš velká metadata: " + std::string(rel));
    }
    return std::unexpected(std::string(rel) + ": " + bytes.error().text());
  }
  auto document = json::read_json(*bytes);
  if (!document) {
    return std::unexpected(routines::json_error_text(document.error()));
  }
  return std::move(*document);
}

}  // namespace vesk::install
