// WHATWG URL Standard basic URL parser and serialiser.
//
// International domain names go through libidn2 (UTS 46, non-transitional).
// libidn2 also applies IDNA 2008's code point table, so a few names that
// browsers accept (symbols and emoji such as U+2603, labels longer than 63
// bytes) are refused here with "invalid international domain name".
//
// A parsed Url is an immutable value: every accessor is const and the object is
// thread-safe to share between threads. Accessors return views into the Url
// itself: they live as long as the Url they came from (a move invalidates them).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::url {

// What kind of host a URL carries (the host text itself comes from Url::host()).
enum class HostKind : std::uint8_t {
  none,    // no host at all ("mailto:x", "web+demo:/path")
  empty,   // the empty host ("file:///x", "foo://")
  domain,  // an ASCII domain after IDNA processing
  ipv4,
  ipv6,
  opaque,  // a host of a non-special scheme, percent-encoded as written
};

class Url {
 public:
  // Parses `input` as the URL Standard's basic URL parser does, resolving a
  // relative input against `base` when one is given.
  // Failure texts: "empty host", "invalid international domain name",
  // "invalid port number", "invalid IPv4 address", "invalid IPv6 address",
  // "invalid domain character", "relative URL without a base",
  // "relative URL with a cannot-be-a-base base",
  // "URLs more than 4 GB are not supported".
  [[nodiscard]] static std::expected<Url, std::string> parse(std::string_view input, const Url* base = nullptr);

  // Canonical serialisation.
  [[nodiscard]] const std::string& href() const { return href_; }
  // Lower case, without the ':'.
  [[nodiscard]] std::string_view scheme() const { return scheme_; }
  // True for http, https, ws, wss, ftp and file.
  [[nodiscard]] bool is_special() const;
  // Percent-encoded as serialised; empty when absent.
  [[nodiscard]] std::string_view username() const { return username_; }
  // None when empty or absent.
  [[nodiscard]] std::optional<std::string_view> password() const;
  // Serialised host (IPv6 in brackets); none when the URL has no host. The empty
  // host gives an empty text.
  [[nodiscard]] std::optional<std::string_view> host() const;
  [[nodiscard]] HostKind host_kind() const { return host_kind_; }
  // The explicit port, only when it is not the scheme's default.
  [[nodiscard]] std::optional<std::uint16_t> port() const { return port_; }
  // The explicit port, else the scheme's default port, else none.
  [[nodiscard]] std::optional<std::uint16_t> port_or_known_default() const;
  // Serialised path: "/" for "https://a", the opaque text for "mailto:x".
  [[nodiscard]] std::string_view path() const { return path_; }
  // The path's segments, still percent-encoded ("https://a/b/c" gives "b","c";
  // "https://a/" gives one empty segment). None for an opaque path.
  [[nodiscard]] std::optional<std::vector<std::string_view>> path_segments() const;
  // The path is one opaque text ("mailto:x", "data:,x"): the URL cannot be a base.
  [[nodiscard]] bool cannot_be_a_base() const { return opaque_path_; }
  // Without the '?'; none when absent, an empty text for a bare '?'.
  [[nodiscard]] std::optional<std::string_view> query() const;
  // Without the '#'; none when absent, an empty text for a bare '#'.
  [[nodiscard]] std::optional<std::string_view> fragment() const;
  // "scheme://host[:port]" for http, https, ws, wss and ftp; for blob the origin of the
  // http(s) URL its path names; "null" otherwise (file, other non-special schemes and a
  // blob of anything else have an opaque origin).
  [[nodiscard]] std::string origin_text() const;

  friend bool operator==(const Url& a, const Url& b) { return a.href_ == b.href_; }

 private:
  friend class Parser;
  Url() = default;
  void serialise();

  std::string href_;
  std::string scheme_;
  std::string username_;
  std::string password_;
  std::string host_;
  HostKind host_kind_ = HostKind::none;
  std::optional<std::uint16_t> port_;
  std::string path_;  // serialised path (no "/." prefix)
  bool opaque_path_ = false;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// The default port of a special scheme (80 for http and ws, 443 for https and
// wss, 21 for ftp); none for file and every other scheme.
std::optional<std::uint16_t> default_port_for_scheme(std::string_view scheme);

}  // namespace vesk::url
