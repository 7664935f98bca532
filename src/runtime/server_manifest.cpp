#include "runtime/server_manifest.hpp"

#include <limits>

#include "install/install_sources.hpp"
#include "runtime/strict_record.hpp"

namespace vesk::runtime {

std::expected<ServerManifest, json::JsonError> parse_server_manifest(std::string_view text) {
  ServerManifest out;
  const auto read = read_strict_record(text, "struct ServerManifest",
                                       {
                                           json::string_field("slug", out.slug),
                                           json::string_field("host", out.host),
                                           json::u16_field("port", out.port),
                                           json::string_field("kind", out.kind),
                                           json::string_field("minecraftVersion", out.minecraft_version),
                                           json::optional_string_field("loader", out.loader),
                                           json::optional_string_field("loaderVersion", out.loader_version),
                                           json::string_field("version", out.version),
                                           install::mod_entry_list_field("files", out.files),
                                           json::u64_field("expiresAt", out.expires_at),
                                       });
  if (!read) {
    return std::unexpected(read.error());
  }
  return out;
}

bool is_acceptable_server_manifest(const ServerManifest& manifest, std::string_view requested_slug,
                                   std::uint64_t now_ms) {
  // Saturates instead of wrapping for a clock near the end of u64.
  const auto latest = now_ms > std::numeric_limits<std::uint64_t>::max() - launch_document_max_lifetime_ms
                          ? std::numeric_limits<std::uint64_t>::max()
                          : now_ms + launch_document_max_lifetime_ms;
  if (manifest.slug != requested_slug || manifest.expires_at < now_ms || manifest.expires_at > latest ||
      manifest.minecraft_version != install::game_version) {
    return false;
  }
  if (manifest.kind == "vanilla") {
    return !manifest.loader && !manifest.loader_version && manifest.files.empty();
  }
  if (manifest.kind == "modded") {
    return manifest.loader == std::optional<std::string>("fabric") &&
           manifest.loader_version == std::optional<std::string>(install::loader_version) && !manifest.files.empty();
  }
  return false;
}

}  // namespace vesk::runtime
