#include "routines/download_allowlist.hpp"

#include <algorithm>

namespace vesk::routines {

bool is_allowed_download_url(const url::Url& url, std::span<const std::string_view> hosts) {
  if (url.scheme() != "https") return false;
  if (url.port_or_known_default() != std::optional<std::uint16_t>(443)) return false;
  if (!url.username().empty() || url.password().has_value()) return false;
  const auto host = url.host();
  return host.has_value() && std::ranges::find(hosts, *host) != hosts.end();
}

}  // namespace vesk::routines
