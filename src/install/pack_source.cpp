#include "install/pack_source.hpp"

#include "install/install_sources.hpp"
#include "install/managed_pack_rules.hpp"
#include "install/pack_revision.hpp"
#include "routines/core_api_url.hpp"
#include "routines/http_error_text.hpp"

namespace vesk::install {
namespace {

constexpr PackRevision baseline_revision{1, 0, 4};

// The pinned release's pack: Minecraft 26.3 with Fabric 0.20.1, not the test-only pack.
bool is_release_pack(const ModManifest& manifest) {
  return manifest.minecraft_version == game_version && manifest.fabric_version == loader_version && !manifest.test_only;
}

}  // namespace

routines::HttpClientOptions pack_manifest_client_options() {
  routines::HttpClientOptions options;
  options.connect_timeout = std::chrono::milliseconds(3'000);
  options.head_deadline = std::nullopt;
  options.idle_limit = std::nullopt;
  options.total_timeout = std::chrono::milliseconds(30'000);
  options.redirects = routines::RedirectPolicy::none;
  options.use_proxy = false;
  options.user_agent = std::nullopt;
  return options;
}

std::expected<ModManifest, std::string> fetch_pack_manifest(std::string_view path, const PackSourceOptions& options) {
  auto client = routines::HttpClient::create(options.client_options);
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  auto url = routines::core_api_url(path, options.core_api_origin);
  if (!url) {
    return std::unexpected(std::move(url.error()));
  }
  const routines::HeadHandler refuse_other_status =
      [](const routines::HttpResponseHead& head) -> std::expected<void, std::string> {
    if (head.status < 200 || head.status > 299) {
      return std::unexpected("Core API neposkytlo herní modpack (HTTP " + routines::status_with_reason(head.status) +
                             ").");
    }
    return {};
  };
  std::string body;
  auto head = client->send(routines::HttpRequest{.url = std::move(*url)}, refuse_other_status,
                           routines::limited_sink(body, max_pack_manifest_bytes, "Příliš velký manifest modů"));
  if (!head) {
    return std::unexpected(routines::http_error_text(head.error()));
  }
  auto manifest = read_mod_manifest(body);
  if (!manifest) {
    return std::unexpected(std::move(manifest.error()));
  }
  if (auto valid = validate_pack_manifest(*manifest, options.policy); !valid) {
    return std::unexpected(std::move(valid.error()));
  }
  return std::move(*manifest);
}

std::expected<ModManifest, std::string> current_cindral_pack(const PackSourceOptions& options) {
  auto production = fetch_pack_manifest(current_cindral_pack_path, options);
  if (!production) {
    return production;
  }
  if (!is_release_pack(*production)) {
    return std::unexpected(std::string(invalid_production_pack_text));
  }
  auto revision = parse_pack_revision(production->version);
  if (!revision) {
    return std::unexpected(std::move(revision.error()));
  }
  if (*revision >= baseline_revision) {
    return production;
  }
  auto baseline = fetch_pack_manifest(baseline_cindral_pack_path, options);
  if (!baseline) {
    return baseline;
  }
  if (!is_release_pack(*baseline)) {
    return std::unexpected(std::string(invalid_baseline_pack_text));
  }
  auto baseline_parsed = parse_pack_revision(baseline->version);
  if (!baseline_parsed) {
    return std::unexpected(std::move(baseline_parsed.error()));
  }
  if (*baseline_parsed != baseline_revision) {
    return std::unexpected(std::string(invalid_baseline_pack_text));
  }
  return baseline;
}

}  // namespace vesk::install
