#pragma once
// The build's pack policy in one value: the mod CDN host, the maker's pinned jars and the
// blocked-content list. The defaults are the build settings; tests pass their own fixture values.
// A plain value of views into static data (or into data the caller keeps alive); thread-safe to share.

#include <span>
#include <string_view>

#include "vesk/deployment.hpp"

namespace vesk::install {

struct PackPolicy {
  std::string_view mod_cdn_host = deployment::mod_cdn_host;
  std::span<const deployment::PinnedJar> maker_jars = deployment::maker_jar_pins;
  // Lower-case SHA-256 texts.
  std::span<const std::string_view> blocked_sha256 = deployment::blocked_content_sha256;
};

}  // namespace vesk::install
