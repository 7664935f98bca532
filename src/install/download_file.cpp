#include "install/download_file.hpp"

#include <memory>
#include <vector>

#include "install/download_item.hpp"
#include "install/download_validators.hpp"
#include "install/install_progress.hpp"
#include "install/metadata_files.hpp"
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
  set_install_file_name(rel);
  const auto parent = create_parent_folder(*target);
  if (!parent) {
    return std::unexpected(parent.error());
  }
  auto temp = TempFile::create(*parent, download_temp_prefix, limits.clock);
  if (!temp) {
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
  if (auto committed = sink.commit(*target); !committed) {
    return std::unexpected(committed.error());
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
