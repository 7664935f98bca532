#include "install/mod_url.hpp"

#include "common/url.hpp"
#include "install/mod_file_name.hpp"

namespace vesk::install {
namespace {

bool is_cdn_identifier(std::string_view segment) {
  if (segment.size() != 8) {
    return false;
  }
  for (const char c : segment) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::array<std::string, 5>> cdn_path_segments(std::string_view url_text, std::string_view cdn_host) {
  const auto url = url::Url::parse(url_text);
  if (!url || url->scheme() != "https" || url->host() != std::optional<std::string_view>(cdn_host) ||
      url->port_or_known_default() != std::optional<std::uint16_t>(443)) {
    return std::nullopt;
  }
  if (!url->username().empty() || url->password() || url->query() || url->fragment()) {
    return std::nullopt;
  }
  const auto segments = url->path_segments();
  if (!segments || segments->size() != 5) {
    return std::nullopt;
  }
  std::array<std::string, 5> out;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = std::string((*segments)[i]);
  }
  return out;
}

bool is_allowed_mod_url(std::string_view url_text, std::string_view cdn_host) {
  const auto segments = cdn_path_segments(url_text, cdn_host);
  return segments && (*segments)[0] == "data" && is_cdn_identifier((*segments)[1]) && (*segments)[2] == "versions" &&
         is_cdn_identifier((*segments)[3]) && is_valid_mod_file_name(decode_plus_in_path((*segments)[4]));
}

}  // namespace vesk::install
