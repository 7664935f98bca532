// The URL parser's failure texts and accessors. Agreement with the URL
// Standard over a wide corpus is url_differential_test.cpp's job.
#include "common/url.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using vesk::url::HostKind;
using vesk::url::Url;

struct FailureCase {
  const char* input;
  const char* base;  // nullptr: no base
  const char* text;
};

TEST(UrlParse, FailureTexts) {
  const FailureCase cases[] = {
      {"http://", nullptr, "empty host"},
      {"http:///?q", nullptr, "empty host"},
      {"http://@/", nullptr, "empty host"},
      {"https://user:pw@/x", nullptr, "empty host"},
      {"https://:443/", nullptr, "empty host"},
      {"foo://:80/", nullptr, "empty host"},
      {"http://%C2%AD/", nullptr, "empty host"},
      {"http://xn--zz.com/", nullptr, "invalid international domain name"},
      {"http://xn--.com/", nullptr, "invalid international domain name"},
      {"http://a\xE2\x80\x8D.com/", nullptr, "invalid international domain name"},
      {"http://%C3.com/", nullptr, "invalid international domain name"},
      {"http://a:65536/", nullptr, "invalid port number"},
      {"http://a:99999999999999999999/", nullptr, "invalid port number"},
      {"http://a:8a/", nullptr, "invalid port number"},
      {"http://a:-1/", nullptr, "invalid port number"},
      {"foo://h:x/", nullptr, "invalid port number"},
      {"http://256.0.0.1/", nullptr, "invalid IPv4 address"},
      {"http://1.2.3.4.5/", nullptr, "invalid IPv4 address"},
      {"http://0x100000000/", nullptr, "invalid IPv4 address"},
      {"http://1.2.3.09/", nullptr, "invalid IPv4 address"},
      {"http://foo.0x/", nullptr, "invalid IPv4 address"},
      {"http://[::1/", nullptr, "invalid IPv6 address"},
      {"http://[1::2::3]/", nullptr, "invalid IPv6 address"},
      {"http://[::1.2.3.256]/", nullptr, "invalid IPv6 address"},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, "invalid IPv6 address"},
      {"http://[]/", nullptr, "invalid IPv6 address"},
      {"foo://[g::]/", nullptr, "invalid IPv6 address"},
      {"http://exa mple/", nullptr, "invalid domain character"},
      {"http://a<b/", nullptr, "invalid domain character"},
      {"http://a%25b/", nullptr, "invalid domain character"},
      {"http://a%00b/", nullptr, "invalid domain character"},
      {"foo://a b/", nullptr, "invalid domain character"},
      {"foo://a^b/", nullptr, "invalid domain character"},
      {"", nullptr, "relative URL without a base"},
      {"example.com/x", nullptr, "relative URL without a base"},
      {"//example.com/x", nullptr, "relative URL without a base"},
      {"/api/v1/x", nullptr, "relative URL without a base"},
      {"g", "mailto:someone@example.org", "relative URL with a cannot-be-a-base base"},
      {"?q", "data:,x", "relative URL with a cannot-be-a-base base"},
      {"", "data:,x", "relative URL with a cannot-be-a-base base"},
  };
  for (const auto& c : cases) {
    std::optional<Url> base;
    if (c.base != nullptr) base = Url::parse(c.base).value();
    const auto url = Url::parse(c.input, base ? &*base : nullptr);
    ASSERT_FALSE(url.has_value()) << "input \"" << c.input << "\" gave " << url->href();
    EXPECT_EQ(url.error(), c.text) << "input \"" << c.input << "\"";
  }
}

TEST(UrlParse, InputOver4GbIsRefusedUnread) {
  // An untouched anonymous mapping: no memory is committed and the parser must
  // refuse on the length alone.
  const std::size_t size = (std::size_t{1} << 32) + 1;
  void* area = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  const auto url = Url::parse(std::string_view(static_cast<const char*>(area), size));
  munmap(area, size);
  ASSERT_FALSE(url.has_value());
  EXPECT_EQ(url.error(), "URLs more than 4 GB are not supported");
}

struct PartsCase {
  const char* input;
  const char* href;
  const char* scheme;
  const char* username;
  std::optional<const char*> password;
  std::optional<const char*> host;
  HostKind host_kind;
  std::optional<std::uint16_t> port;
  std::optional<std::uint16_t> effective_port;
  const char* path;
  std::optional<std::vector<std::string>> segments;
  std::optional<const char*> query;
  std::optional<const char*> fragment;
  const char* origin;
};

std::optional<std::string> text(std::optional<std::string_view> v) {
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}
std::optional<std::string> text(std::optional<const char*> v) {
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

TEST(UrlParse, Parts) {
  using Segments = std::vector<std::string>;
  const PartsCase cases[] = {
      {"HTTPS://EXAMPLE.com", "https://example.com/", "https", "", std::nullopt, "example.com", HostKind::domain,
       std::nullopt, 443, "/", Segments{""}, std::nullopt, std::nullopt, "https://example.com"},
      {"HTTP://u:p@[0:0::1]:8080/a/b?x#y", "http://u:p@[::1]:8080/a/b?x#y", "http", "u", "p", "[::1]", HostKind::ipv6,
       8080, 8080, "/a/b", Segments{"a", "b"}, "x", "y", "http://[::1]:8080"},
      {"https://cdn.example.org:443/data/P7dR8mSH/versions/vtBTVr1F/x%2By.jar",
       "https://cdn.example.org/data/P7dR8mSH/versions/vtBTVr1F/x%2By.jar", "https", "", std::nullopt,
       "cdn.example.org", HostKind::domain, std::nullopt, 443, "/data/P7dR8mSH/versions/vtBTVr1F/x%2By.jar",
       Segments{"data", "P7dR8mSH", "versions", "vtBTVr1F", "x%2By.jar"}, std::nullopt, std::nullopt,
       "https://cdn.example.org"},
      {"https://h:8443/", "https://h:8443/", "https", "", std::nullopt, "h", HostKind::domain, 8443, 8443, "/",
       Segments{""}, std::nullopt, std::nullopt, "https://h:8443"},
      {"ws://0x7f.1:80/", "ws://127.0.0.1/", "ws", "", std::nullopt, "127.0.0.1", HostKind::ipv4, std::nullopt, 80, "/",
       Segments{""}, std::nullopt, std::nullopt, "ws://127.0.0.1"},
      {"ftp://u:@h/?#", "ftp://u@h/?#", "ftp", "u", std::nullopt, "h", HostKind::domain, std::nullopt, 21, "/",
       Segments{""}, "", "", "ftp://h"},
      {"file:///C|/x", "file:///C:/x", "file", "", std::nullopt, "", HostKind::empty, std::nullopt, std::nullopt,
       "/C:/x", Segments{"C:", "x"}, std::nullopt, std::nullopt, "null"},
      {"mailto:a@b?s", "mailto:a@b?s", "mailto", "", std::nullopt, std::nullopt, HostKind::none, std::nullopt,
       std::nullopt, "a@b", std::nullopt, "s", std::nullopt, "null"},
      {"foo://H", "foo://H", "foo", "", std::nullopt, "H", HostKind::opaque, std::nullopt, std::nullopt, "", Segments{},
       std::nullopt, std::nullopt, "null"},
      {"web+demo:/.//not-a-host/", "web+demo:/.//not-a-host/", "web+demo", "", std::nullopt, std::nullopt,
       HostKind::none, std::nullopt, std::nullopt, "//not-a-host/", Segments{"", "not-a-host", ""}, std::nullopt,
       std::nullopt, "null"},
  };
  for (const auto& c : cases) {
    const auto parsed = Url::parse(c.input);
    ASSERT_TRUE(parsed.has_value()) << c.input << ": " << parsed.error();
    const Url& url = *parsed;
    const std::string name = c.input;
    EXPECT_EQ(url.href(), c.href) << name;
    EXPECT_EQ(url.scheme(), c.scheme) << name;
    EXPECT_EQ(url.username(), c.username) << name;
    EXPECT_EQ(text(url.password()), text(c.password)) << name;
    EXPECT_EQ(text(url.host()), text(c.host)) << name;
    EXPECT_EQ(url.host_kind(), c.host_kind) << name;
    EXPECT_EQ(url.port(), c.port) << name;
    EXPECT_EQ(url.port_or_known_default(), c.effective_port) << name;
    EXPECT_EQ(url.path(), c.path) << name;
    const auto segments = url.path_segments();
    ASSERT_EQ(segments.has_value(), c.segments.has_value()) << name;
    if (segments) {
      EXPECT_EQ(std::vector<std::string>(segments->begin(), segments->end()), *c.segments) << name;
    }
    EXPECT_EQ(url.cannot_be_a_base(), !c.segments.has_value()) << name;
    EXPECT_EQ(text(url.query()), text(c.query)) << name;
    EXPECT_EQ(text(url.fragment()), text(c.fragment)) << name;
    EXPECT_EQ(url.origin_text(), c.origin) << name;
  }
}

TEST(UrlParse, ResolvesAgainstABase) {
  const Url base = Url::parse("http://127.0.0.1:3000/").value();
  const auto url = Url::parse("/api/v1/game/x?y=1", &base);
  ASSERT_TRUE(url.has_value()) << url.error();
  EXPECT_EQ(url->href(), "http://127.0.0.1:3000/api/v1/game/x?y=1");
  EXPECT_EQ(url->port(), 3000);
  const auto other = Url::parse("https://elsewhere.example/x", &base);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->href(), "https://elsewhere.example/x");
}

TEST(UrlParse, InvalidUtf8IsReadAsReplacementCharacters) {
  const auto url = Url::parse("http://h/a\xFF\xC3z");
  ASSERT_TRUE(url.has_value()) << url.error();
  EXPECT_EQ(url->href(), "http://h/a%EF%BF%BD%EF%BF%BDz");
}

}  // namespace
