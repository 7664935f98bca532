#pragma once
// The download allowlist: the only places files and metadata may be fetched from,
// and the only places a redirect may lead. Hosts compare exactly: no sub-domains,
// no wildcards.
//
// Thread-safety: pure function; any thread.

#include <span>
#include <string_view>

#include "common/url.hpp"
#include "vesk/deployment.hpp"

namespace vesk::routines {

// True only for https, effective port 443, no user name, no password and a host
// equal to one of `hosts`.
[[nodiscard]] bool is_allowed_download_url(const url::Url& url,
                                           std::span<const std::string_view> hosts = deployment::download_hosts);

}  // namespace vesk::routines
