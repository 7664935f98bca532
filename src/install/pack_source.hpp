#pragma once
// Mod pack manifests from the Core API: one manifest fetched and checked against the
// managed pack rules, and the choice of the Cindral pack to install (the current
// production pack, or the fixed baseline 1.0.4 when production is older than that).
// Nothing is cached and nothing is written to disk.
//
// Thread-safety: each call builds and owns its client and touches no shared state;
// any thread (the play command's blocking worker).

#include <chrono>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include "install/pack_manifest.hpp"
#include "install/pack_policy.hpp"
#include "routines/http_client.hpp"
#include "vesk/deployment.hpp"

namespace vesk::install {

inline constexpr std::string_view current_cindral_pack_path = "/api/v1/game/cindral-pack/current";
inline constexpr std::string_view baseline_cindral_pack_path = "/poltaru/downloads/cindral/pack-1.0.4.json";
// Largest manifest body accepted.
inline constexpr std::size_t max_pack_manifest_bytes = 262144;

inline constexpr std::string_view invalid_production_pack_text = "Invalid Cindral production pack";
inline constexpr std::string_view invalid_baseline_pack_text = "Invalid Cindral baseline pack";

// The manifest client: no proxy, no redirects (a 3xx is an answer), 3 s to connect,
// 30 s for the whole request, no User-Agent header.
[[nodiscard]] routines::HttpClientOptions pack_manifest_client_options();

// Defaults are the production settings; tests pass a loopback origin, their policy and
// shorter time limits.
struct PackSourceOptions {
  std::string core_api_origin{deployment::core_api_origin};
  PackPolicy policy{};
  routines::HttpClientOptions client_options = pack_manifest_client_options();
};

// GET of a Core API path (absolute, beginning with "/") without credentials; the body,
// at most max_pack_manifest_bytes, read as a ModManifest and validated by the managed
// pack rules. Failures: the client's and core_api_url's texts, "Core API neposkytlo
// herní modpack (HTTP 404 Not Found).", "Příliš velký manifest modů", the reader's
// text, the rules' text.
[[nodiscard]] std::expected<ModManifest, std::string> fetch_pack_manifest(std::string_view path,
                                                                          const PackSourceOptions& options = {});

// The production pack for Minecraft 26.3 with Fabric 0.20.1 when its revision is at
// least 1.0.4, else the baseline pack 1.0.4. Errors of the production fetch are
// returned as they are; the baseline is tried only for an older production pack.
[[nodiscard]] std::expected<ModManifest, std::string> current_cindral_pack(const PackSourceOptions& options = {});

}  // namespace vesk::install
