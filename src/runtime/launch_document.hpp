#pragma once
// What a launch for a chosen community server may do, from the Core API's launch answer
// (GET /api/v1/wendrel/servers/{slug}/launch): the maker's own server answers with its
// quick-play address only; every other answer must be a document signed with the
// launch-document key that expires within the next ten minutes. Runs synchronously on the
// caller's thread with the caller's client (the play command's: no proxy, no redirects);
// keeps no state; thread-safe.

#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "install/temp_file.hpp"
#include "routines/http_client.hpp"
#include "runtime/server_manifest.hpp"
#include "vesk/deployment.hpp"

namespace vesk::runtime {

inline constexpr std::size_t launch_answer_limit = 524'288;
inline constexpr std::string_view own_server_slug = "poltaru";

inline constexpr std::string_view invalid_server_selection_text = "Invalid server selection";
inline constexpr std::string_view launch_answer_too_large_text = "Launch manifest exceeds size limit";
inline constexpr std::string_view unsupported_own_version_text = "Unsupported Poltaru version";
inline constexpr std::string_view invalid_server_port_text = "Invalid server port";

// The own server: its quick-play address ("host:port").
struct OfficialServerTarget {
  std::string address;
  bool operator==(const OfficialServerTarget&) const = default;
};
// A community server: its accepted, signed manifest.
struct SignedServerTarget {
  ServerManifest manifest;
  bool operator==(const SignedServerTarget&) const = default;
};
using LaunchTarget = std::variant<OfficialServerTarget, SignedServerTarget>;

// The build settings by default; tests pass their loopback origin, their own key and clock.
struct LaunchDocumentOptions {
  std::string origin = std::string(deployment::core_api_origin);
  std::string public_key = std::string(deployment::launch_document_key);  // base64 of 32 bytes
  install::NanoClock clock = install::system_nanos_since_epoch;
};

// 2 to 63 characters of a-z, 0-9 and '-', not starting with '-'.
[[nodiscard]] bool is_server_slug(std::string_view slug);

// `token` is sent as the bearer token unchanged (its form is the Core API's business).
[[nodiscard]] std::expected<LaunchTarget, std::string> fetch_launch_document(const routines::HttpClient& client,
                                                                             std::string_view token,
                                                                             std::string_view slug,
                                                                             const LaunchDocumentOptions& options = {});

}  // namespace vesk::runtime
