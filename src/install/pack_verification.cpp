#include "install/pack_verification.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "common/digest.hpp"
#include "common/utf8.hpp"
#include "install/file_digest.hpp"
#include "platform/regular_file.hpp"
#include "routines/error_text.hpp"

namespace vesk::install {
namespace {

// The "not found" family: the entry or a folder on its way is absent, or a file stands where a
// folder should.
bool is_not_found(int error) { return error == ENOENT || error == ENOTDIR; }

bool is_folder_or_link(const struct stat& info) { return S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode); }

}  // namespace

std::expected<BoundedHash, std::string> hash_file_sha512_bounded(FileHandle file, std::uint64_t limit) {
  auto hasher = Hasher::create(DigestKind::sha512);
  if (!hasher) {
    return std::unexpected(hasher.error());
  }
  std::vector<std::uint8_t> buffer(io_piece_bytes);
  std::uint64_t total = 0;
  while (total < limit) {
    const std::uint64_t room = limit - total;
    const std::size_t want = room < buffer.size() ? static_cast<std::size_t>(room) : buffer.size();
    const auto n = file.read_some(std::span<std::uint8_t>(buffer.data(), want));
    if (!n) {
      return std::unexpected(n.error());
    }
    if (*n == 0) {
      break;
    }
    total += *n;
    hasher->update(std::span<const std::uint8_t>(buffer.data(), *n));
  }
  return BoundedHash{hasher->finish_hex(), total};
}

bool verify_mod_file(const std::filesystem::path& path, const ModEntry& entry) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) != entry.size) {
    return false;
  }
  // O_NOFOLLOW: a link swapped in after the look above is not followed either.
  auto opened = platform::RegularFile::open(path, platform::FileLinks::refuse);
  if (!opened) {
    return false;
  }
  FileHandle file(opened->release());
  if (entry.sha256) {
    const auto hash = hash_file_hex(std::move(file), *entry.sha256);
    return hash && hash->bytes == entry.size && digest_equals(hash->hex, *entry.sha256);
  }
  if (entry.sha512) {
    if (entry.size > max_file_bytes) {
      return false;
    }
    // One byte past the size is enough to see a file longer than declared.
    const auto hash = hash_file_sha512_bounded(std::move(file), entry.size + 1);
    return hash && hash->bytes == entry.size && digest_equals(hash->hex, *entry.sha512);
  }
  return false;
}

std::expected<PackVerification, std::string> verify_pack_files(const std::filesystem::path& mods_folder,
                                                               std::span<const ModEntry> files) {
  PackVerification result;
  for (const auto& entry : files) {
    const auto path = mods_folder / entry.filename;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      const int error = errno;
      if (!is_not_found(error)) {
        return std::unexpected(routines::io_error_text(std::error_code(error, std::system_category())));
      }
      result.states.emplace_back(mod_state_missing);
    } else if (is_folder_or_link(info)) {
      result.states.emplace_back(mod_state_blocked);
    } else {
      result.states.emplace_back(verify_mod_file(path, entry) ? mod_state_verified : mod_state_corrupt);
    }
  }

  struct stat folder_info {};
  if (::stat(mods_folder.c_str(), &folder_info) == 0) {
    std::error_code error;
    std::filesystem::directory_iterator it(mods_folder, error);
    if (error) {
      return std::unexpected(routines::io_error_text(error));
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
      if (error) {
        return std::unexpected(routines::io_error_text(error));
      }
      std::string name = decode_utf8_lossy(it->path().filename().native());
      if (name == receipt_file_name ||
          std::ranges::any_of(files, [&name](const ModEntry& entry) { return entry.filename == name; })) {
        continue;
      }
      result.extras.push_back(std::move(name));
    }
    if (error) {
      return std::unexpected(routines::io_error_text(error));
    }
  }
  std::ranges::sort(result.extras);
  result.all_verified = result.extras.empty() && std::ranges::all_of(result.states, [](const std::string& state) {
                          return state == mod_state_verified;
                        });
  return result;
}

}  // namespace vesk::install
