#include "install/metadata_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "common/json_reader.hpp"
#include "install/file_digest.hpp"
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

namespace {

// At most `limit` bytes of the open file.
std::expected<std::string, std::string> read_up_to(const FileHandle& file, std::uint64_t limit) {
  std::string bytes;
  std::vector<std::uint8_t> buffer(io_piece_bytes);
  while (bytes.size() < limit) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - bytes.size()));
    const auto n = file.read_some(std::span(buffer.data(), want));
    if (!n) {
      return std::unexpected(n.error());
    }
    if (*n == 0) {
      break;
    }
    bytes.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
  return bytes;
}

}  // namespace

std::expected<std::string, std::string> read_whole_file(const std::filesystem::path& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    return std::unexpected(last_io_error_text());
  }
  return read_up_to(file, std::numeric_limits<std::uint64_t>::max());
}

std::expected<nlohmann::json, std::string> read_json_file(const std::filesystem::path& root, std::string_view rel) {
  const auto path = routines::safe_join(root, rel);
  if (!path) {
    return std::unexpected(path.error());
  }
  FileHandle file(::open(path->c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    return std::unexpected(std::string(rel) + ": " + last_io_error_text());
  }
  // One byte past the limit tells a file of exactly 32 MiB from a larger one.
  const auto bytes = read_up_to(file, max_json_file_bytes + 1);
  file.reset();
  if (!bytes) {
    return std::unexpected(bytes.error());
  }
  if (bytes->size() > max_json_file_bytes) {
    return std::unexpected("Příliš velká metadata: " + std::string(rel));
  }
  auto document = json::read_json(*bytes);
  if (!document) {
    return std::unexpected(routines::json_error_text(document.error()));
  }
  return std::move(*document);
}

}  // namespace vesk::install
