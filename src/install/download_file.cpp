#include "install/download_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <memory>
#include <vector>

#include "install/download_item.hpp"
#include "install/download_validators.hpp"
#include "install/install_progress.hpp"
#include "install/metadata_files.hpp"
#include "routines/error_text.hpp"
#include "routines/http_client.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

// The temporary file, its validators and the progress count of one body.
class VerifiedFileSink {
 public:
  VerifiedFileSink(TempFile temp, std::vector<std::unique_ptr<ChunkValidator>> validators)
      : temp_(std::move(temp)), validators_(std::move(validators)) {}

  std::expected<void, std::string> accept(std::span<const std::uint8_t> chunk) {
    for (auto& validator : validators_) {
      if (auto verdict = validator->accept(chunk); !verdict) {
        return verdict;
      }
    }
    if (auto written = temp_.write(chunk); !written) {
      return written;
    }
    add_downloaded_bytes(chunk.size());
    return {};
  }

  // Every validator must pass before anything reaches the target name.
  std::expected<void, std::string> commit(const std::filesystem::path& target) {
    for (auto& validator : validators_) {
      if (auto verdict = validator->finish(); !verdict) {
        return verdict;
      }
    }
    if (auto synced = temp_.sync(); !synced) {
      return synced;
    }
    return temp_.commit(target);
  }

 private:
  TempFile temp_;
  std::vector<std::unique_ptr<ChunkValidator>> validators_;
};

}  // namespace

std::expected<void, std::string> get_allowed_streaming(const routines::HttpClient& client, std::string_view url,
                                                       const routines::ChunkSink& sink) {
  auto head = routines::http_get_allowed(client, url, sink, {});
  if (!head) {
    return std::unexpected(std::move(head.error()));
  }
  return {};
}

std::expected<std::filesystem::path, std::string> FolderCache::parent_of(const std::filesystem::path& target) {
  if (!target.has_parent_path() || !target.has_relative_path()) {
    return std::unexpected(std::string("Chybí adresář"));
  }
  auto parent = target.parent_path();
  {
    std::lock_guard lock(mutex_);
    if (made_.contains(parent.native())) {
      return parent;
    }
  }
  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) {
    return std::unexpected(routines::io_error_text(error));
  }
  // Once a batch, before its first write there: what killed runs left in this folder.
  remove_stale_partial_files(parent);
  std::lock_guard lock(mutex_);
  made_.insert(parent.native());
  return parent;
}

void FolderCache::forget(const std::filesystem::path& folder) {
  std::lock_guard lock(mutex_);
  made_.erase(folder.native());
}

std::expected<void, std::string> fetch_verified_body(const routines::HttpClient& client, std::string_view rel,
                                                     std::string_view url, std::string_view digest,
                                                     std::optional<std::uint64_t> size, BodyBuffer& body,
                                                     const DownloadLimits& limits) {
  if (!is_file_digest_text(digest) || (size && *size > limits.max_file_bytes)) {
    return std::unexpected(std::string("Neplatná velikost nebo hash"));
  }
  set_install_file_name(rel);
  auto checked_digest = DigestValidator::create(digest, std::string(rel));
  if (!checked_digest) {
    return std::unexpected(checked_digest.error());
  }
  SizeValidator checked_size(size, std::min(limits.max_file_bytes, body.capacity()), std::string(rel));
  auto fetched = get_allowed_streaming(client, url, [&](std::span<const std::uint8_t> chunk) {
    if (auto verdict = checked_size.accept(chunk); !verdict) {
      return verdict;
    }
    if (auto verdict = checked_digest->accept(chunk); !verdict) {
      return verdict;
    }
    if (!body.append(chunk)) {
      return std::expected<void, std::string>(std::unexpected(std::string("Stažený soubor je příliš velký")));
    }
    add_downloaded_bytes(chunk.size());
    return std::expected<void, std::string>{};
  });
  if (!fetched) {
    return std::unexpected(fetched.error());
  }
  if (auto verdict = checked_size.finish(); !verdict) {
    return std::unexpected(verdict.error());
  }
  if (auto verdict = checked_digest->finish(); !verdict) {
    return std::unexpected(verdict.error());
  }
  return {};
}

namespace {

enum class Unnamed { written, not_here };

// The body through an unnamed file (O_TMPFILE) in the folder, flushed, then linked under
// the target name: cheaper than creating and renaming a named temporary, and nothing is
// left behind if the process dies. `not_here` when the file system has no unnamed files,
// /proc is missing or the target already exists (linkat never replaces); the caller then
// takes the named temporary.
std::expected<Unnamed, std::string> commit_unnamed(const std::filesystem::path& parent,
                                                   const std::filesystem::path& target,
                                                   std::span<const std::uint8_t> body) {
  FileHandle file(::open(parent.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644));
  if (!file.valid()) {
    return Unnamed::not_here;
  }
  if (auto written = file.write_all(body); !written) {
    return std::unexpected(written.error());
  }
  if (::fsync(file.get()) != 0) {
    return std::unexpected(last_io_error_text());
  }
  const std::string self = "/proc/self/fd/" + std::to_string(file.get());
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    if (errno == EEXIST || errno == ENOENT || errno == EPERM || errno == EXDEV) {
      return Unnamed::not_here;
    }
    return std::unexpected(last_io_error_text());
  }
  return Unnamed::written;
}

}  // namespace

std::expected<void, std::string> commit_verified_body(const std::filesystem::path& target,
                                                      std::span<const std::uint8_t> body, FolderCache& folders,
                                                      const NanoClock& clock) {
  const auto parent = folders.parent_of(target);
  if (!parent) {
    return std::unexpected(parent.error());
  }
  const auto unnamed = commit_unnamed(*parent, target, body);
  if (!unnamed) {
    return std::unexpected(unnamed.error());
  }
  if (*unnamed == Unnamed::written) {
    return {};
  }
  auto temp = TempFile::create(*parent, download_temp_prefix, clock);
  if (!temp) {
    folders.forget(*parent);  // perhaps removed meanwhile: a second try makes it again
    return std::unexpected(temp.error());
  }
  if (auto written = temp->write(body); !written) {
    return written;
  }
  if (auto synced = temp->sync(); !synced) {
    return synced;
  }
  return temp->commit(target);
}

std::expected<void, std::string> download_to_target(const routines::HttpClient& client,
                                                    const std::filesystem::path& target, std::string_view rel,
                                                    std::string_view url, std::string_view digest,
                                                    std::optional<std::uint64_t> size, const DownloadLimits& limits,
                                                    FolderCache* folders) {
  if (!is_file_digest_text(digest) || (size && *size > limits.max_file_bytes)) {
    return std::unexpected(std::string("Neplatná velikost nebo hash"));
  }
  set_install_file_name(rel);
  const auto parent = folders != nullptr ? folders->parent_of(target) : create_parent_folder(target);
  if (!parent) {
    return std::unexpected(parent.error());
  }
  if (folders == nullptr) {
    remove_stale_partial_files(*parent);
  }
  auto temp = TempFile::create(*parent, download_temp_prefix, limits.clock);
  if (!temp) {
    if (folders != nullptr) {
      folders->forget(*parent);
    }
    return std::unexpected(temp.error());
  }
  auto digest_validator = DigestValidator::create(digest, std::string(rel));
  if (!digest_validator) {
    return std::unexpected(digest_validator.error());
  }
  std::vector<std::unique_ptr<ChunkValidator>> validators;
  validators.push_back(std::make_unique<SizeValidator>(size, limits.max_file_bytes, std::string(rel)));
  validators.push_back(std::make_unique<DigestValidator>(std::move(*digest_validator)));
  VerifiedFileSink sink(std::move(*temp), std::move(validators));

  auto fetched = get_allowed_streaming(client, url,
                                       [&sink](std::span<const std::uint8_t> chunk) { return sink.accept(chunk); });
  if (!fetched) {
    return std::unexpected(fetched.error());  // the sink's temporary file goes with it
  }
  if (limits.before_write) {
    limits.before_write();
  }
  return sink.commit(target);
}

std::expected<std::filesystem::path, std::string> download_file(const routines::HttpClient& client,
                                                                const std::filesystem::path& root, std::string_view rel,
                                                                std::string_view url, std::string_view digest,
                                                                std::optional<std::uint64_t> size,
                                                                const DownloadLimits& limits) {
  if (!is_file_digest_text(digest) || (size && *size > limits.max_file_bytes)) {
    return std::unexpected(std::string("Neplatná velikost nebo hash"));
  }
  auto target = routines::safe_join(root, rel);
  if (!target) {
    return std::unexpected(target.error());
  }
  if (file_matches_digest(*target, digest, size, limits.max_file_bytes)) {
    return std::move(*target);
  }
  if (auto downloaded = download_to_target(client, *target, rel, url, digest, size, limits); !downloaded) {
    return std::unexpected(downloaded.error());
  }
  return std::move(*target);
}

std::expected<std::filesystem::path, std::string> download_from_descriptor(const routines::HttpClient& client,
                                                                           const std::filesystem::path& root,
                                                                           std::string_view rel,
                                                                           const nlohmann::json& entry) {
  const auto fields = read_download_entry(entry, "Chybí velikost");
  if (!fields) {
    return std::unexpected(fields.error());
  }
  return download_file(client, root, rel, fields->url, fields->sha1, fields->size);
}

}  // namespace vesk::install
