#include "routines/core_api_url.hpp"

#include <array>

namespace vesk::routines {
namespace {

constexpr std::string_view invalid_origin = "Neplatná adresa Core API";
constexpr std::string_view scheme_refused = "Core API vyžaduje HTTPS nebo lokální HTTP";
constexpr std::string_view invalid_path = "Neplatná cesta Core API";

// Multi-byte UTF-8 forms of the Unicode White_Space characters above U+007F.
constexpr std::array<std::string_view, 19> wide_spaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::size_t leading_space_length(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(text.front())) return 1;
  for (const auto space : wide_spaces) {
    if (text.starts_with(space)) return space.size();
  }
  return 0;
}

std::size_t trailing_space_length(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(text.back())) return 1;
  for (const auto space : wide_spaces) {
    if (text.ends_with(space)) return space.size();
  }
  return 0;
}

bool is_loopback_host(const url::Url& url) {
  const auto host = url.host();
  return host && (*host == "localhost" || *host == "127.0.0.1" || *host == "[::1]");
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (const std::size_t n = leading_space_length(text)) text.remove_prefix(n);
  while (const std::size_t n = trailing_space_length(text)) text.remove_suffix(n);
  return text;
}

std::expected<url::Url, std::string> core_api_url(std::string_view path, std::string_view origin_setting) {
  std::string_view origin_text = trim_unicode_space(origin_setting);
  if (origin_text.empty()) origin_text = core_api_fallback_origin;

  auto origin = url::Url::parse(origin_text);
  if (!origin) return std::unexpected(std::string(invalid_origin));

  const bool loopback = is_loopback_host(*origin);
  if (!(origin->scheme() == "https" || (origin->scheme() == "http" && loopback))) {
    return std::unexpected(std::string(scheme_refused));
  }
  const auto host = origin->host();
  if (!host || host->empty() || !origin->username().empty() || origin->password() || origin->path() != "/" ||
      origin->query() || origin->fragment()) {
    return std::unexpected(std::string(scheme_refused));
  }

  auto resolved = url::Url::parse(path, &*origin);
  if (!resolved) return std::unexpected(std::string(invalid_path));
  // "//elsewhere/x" or an absolute URL would resolve to another origin.
  if (resolved->origin_text() != origin->origin_text() || !resolved->username().empty() || resolved->password()) {
    return std::unexpected(std::string(invalid_path));
  }
  return resolved;
}

}  // namespace vesk::routines
