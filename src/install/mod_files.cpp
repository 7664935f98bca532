#include "install/mod_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <span>

#include "install/file_digest.hpp"
#include "install/file_handle.hpp"
#include "install/file_step_hook.hpp"
#include "install/install_progress.hpp"
#include "install/pack_verification.hpp"
#include "platform/regular_file.hpp"
#include "routines/core_api_url.hpp"
#include "routines/http_error_text.hpp"

namespace vesk::install {
namespace {

constexpr std::size_t mod_piece_bytes = 65536;

std::expected<url::Url, std::string> mod_url(std::string_view text, std::string_view core_api_origin) {
  if (!text.empty() && text.front() == '/') {
    return routines::core_api_url(text, core_api_origin);
  }
  return url::Url::parse(text);
}

FileHandle create_new_file(const std::filesystem::path& path) {
  return FileHandle(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
}

std::expected<void, std::string> sync_and_close(FileHandle& file) {
  file_step("sync file");
  if (::fsync(file.get()) != 0) {
    return std::unexpected(last_io_error_text());
  }
  if (!file.reset()) {
    return std::unexpected(last_io_error_text());
  }
  return {};
}

}  // namespace

routines::HttpClientOptions mod_download_client_options() {
  routines::HttpClientOptions options;
  options.redirects = routines::RedirectPolicy::none;
  options.use_proxy = false;
  return options;
}

std::expected<void, std::string> download_mod(const routines::HttpClient& client,
                                              const std::filesystem::path& destination, const ModEntry& entry,
                                              std::string_view core_api_origin) {
  auto url = mod_url(entry.url, core_api_origin);
  if (!url) {
    return std::unexpected(std::move(url.error()));
  }
  FileHandle file;
  // A body longer than size + 1 bytes can only fail the check, so reading stops there.
  const std::uint64_t limit = entry.size == UINT64_MAX ? entry.size : entry.size + 1;
  std::uint64_t received = 0;
  bool over_limit = false;

  const routines::HeadHandler on_head =
      [&](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status >= 400 && head.status <= 599) {
      routines::HttpError error;
      error.kind = routines::HttpErrorKind::status;
      error.status = head.status;
      error.url = head.url;
      return std::unexpected(routines::http_error_text(error));
    }
    if (head.status < 200 || head.status > 299) {
      return std::unexpected(std::string("Stažení modu nebylo úspěšné"));
    }
    file_step("create download file");
    file = create_new_file(destination);
    if (!file.valid()) {
      return std::unexpected(last_io_error_text());
    }
    set_install_file_name(entry.filename);
    return {};
  };
  const routines::ChunkSink on_chunk = [&](std::span<const std::uint8_t> chunk) -> std::expected<void, std::string> {
    while (!chunk.empty()) {
      const auto room = limit - received;
      auto piece = chunk.first(std::min<std::size_t>(
          {chunk.size(), mod_piece_bytes, static_cast<std::size_t>(std::min<std::uint64_t>(room, SIZE_MAX))}));
      if (piece.empty()) {
        over_limit = true;
        return std::unexpected(std::string(mod_mismatch_text));
      }
      if (auto written = file.write_all(piece); !written) {
        return written;
      }
      received += piece.size();
      add_downloaded_bytes(piece.size());
      chunk = chunk.subspan(piece.size());
    }
    if (received >= limit) {
      over_limit = true;
      return std::unexpected(std::string(mod_mismatch_text));
    }
    return {};
  };

  auto head = client.send(routines::HttpRequest{.url = std::move(*url)}, on_head, on_chunk);
  if (over_limit) {
    return std::unexpected(std::string(mod_mismatch_text));
  }
  if (!head) {
    return std::unexpected(routines::http_error_text(head.error()));
  }
  if (!file.valid()) {
    // The head handler always opens the file for an accepted answer; be safe anyway.
    return std::unexpected(std::string("Stažení modu nebylo úspěšné"));
  }
  if (auto closed = sync_and_close(file); !closed) {
    return closed;
  }
  if (received != entry.size || !verify_mod_file(destination, entry)) {
    return std::unexpected(std::string(mod_mismatch_text));
  }
  subtract_remaining_bytes(entry.size);
  return {};
}

std::expected<void, std::string> copy_mod_file(const std::filesystem::path& source,
                                               const std::filesystem::path& destination) {
  const auto failure = [&destination](const std::string& io_text) {
    return std::unexpected("Uložení modu " + destination.string() + " · " + io_text);
  };
  // The source was verified as a regular file; a link, pipe or device swapped in since is
  // refused without waiting.
  auto source_file = platform::RegularFile::open(source, platform::FileLinks::refuse, max_file_bytes);
  if (!source_file) {
    return failure(source_file.error().kind == platform::ReadFailureKind::too_large ? std::string(file_over_limit_text)
                                                                                    : source_file.error().text());
  }
  FileHandle in(source_file->release());
  file_step("create copy");
  FileHandle out = create_new_file(destination);
  if (!out.valid()) {
    return failure(last_io_error_text());
  }
  std::array<std::uint8_t, mod_piece_bytes> buffer{};
  for (;;) {
    auto n = in.read_some(buffer);
    if (!n) {
      return failure(n.error());
    }
    if (*n == 0) {
      break;
    }
    if (auto written = out.write_all(std::span(buffer).first(*n)); !written) {
      return failure(written.error());
    }
  }
  if (auto closed = sync_and_close(out); !closed) {
    return failure(closed.error());
  }
  in.reset();
  return {};
}

}  // namespace vesk::install
