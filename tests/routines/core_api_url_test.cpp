#include "routines/core_api_url.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace vesk::routines {
namespace {

constexpr std::string_view scheme_refused = "Core API vyžaduje HTTPS nebo lokální HTTP";
constexpr std::string_view bad_origin = "Neplatná adresa Core API";
constexpr std::string_view bad_path = "Neplatná cesta Core API";

struct Case {
  std::string_view name;
  std::string_view origin;
  std::string_view path;
  std::string_view expected;  // the URL, or the error text
  bool ok;
};

TEST(CoreApiUrl, OriginAndPathTable) {
  const Case cases[] = {
      {"empty setting uses the loopback fallback", "", "/api/v1/game/release",
       "http://127.0.0.1:3000/api/v1/game/release", true},
      {"spaces only use the fallback", "   ", "/api/v1/x", "http://127.0.0.1:3000/api/v1/x", true},
      {"unicode spaces only use the fallback", "\u00A0\u3000\t\n", "/api/v1/x", "http://127.0.0.1:3000/api/v1/x", true},
      {"surrounding spaces are trimmed", "  https://core.example  ", "/api/v1/x", "https://core.example/api/v1/x",
       true},
      {"https origin", "https://core.example", "/api/v1/game/server", "https://core.example/api/v1/game/server", true},
      {"https origin with port", "https://core.example:8443", "/api/v1/x", "https://core.example:8443/api/v1/x", true},
      {"trailing slash passes", "https://core.example/", "/api/v1/x", "https://core.example/api/v1/x", true},
      {"http on localhost", "http://localhost:3000", "/api/v1/x", "http://localhost:3000/api/v1/x", true},
      {"http on LOCALHOST normalised", "http://LOCALHOST:3000", "/api/v1/x", "http://localhost:3000/api/v1/x", true},
      {"http on ipv6 loopback", "http://[::1]:3000", "/api/v1/x", "http://[::1]:3000/api/v1/x", true},
      {"http on 127.0.0.1", "http://127.0.0.1:4000", "/poltaru/downloads/cindral/pack-1.0.4.json",
       "http://127.0.0.1:4000/poltaru/downloads/cindral/pack-1.0.4.json", true},
      {"query of the endpoint kept", "https://core.example", "/api/v1/x?a=1", "https://core.example/api/v1/x?a=1",
       true},
      {"http on another host", "http://core.example", "/api/v1/x", scheme_refused, false},
      {"http on another loopback address", "http://127.0.0.2:3000", "/api/v1/x", scheme_refused, false},
      {"http on localhost sub-domain", "http://a.localhost", "/api/v1/x", scheme_refused, false},
      {"ftp scheme", "ftp://core.example", "/api/v1/x", scheme_refused, false},
      {"path after the host", "https://core.example/base", "/api/v1/x", scheme_refused, false},
      {"user name", "https://user@core.example", "/api/v1/x", scheme_refused, false},
      {"user and password", "https://user:pw@core.example", "/api/v1/x", scheme_refused, false},
      {"query", "https://core.example/?q", "/api/v1/x", scheme_refused, false},
      {"empty query", "https://core.example?", "/api/v1/x", scheme_refused, false},
      {"fragment", "https://core.example/#f", "/api/v1/x", scheme_refused, false},
      {"not a URL", "core.example", "/api/v1/x", bad_origin, false},
      {"bad port", "https://core.example:99999", "/api/v1/x", bad_origin, false},
      {"protocol-relative path leaves the origin", "https://core.example", "//evil.example/x", bad_path, false},
      {"absolute URL leaves the origin", "https://core.example", "https://evil.example/x", bad_path, false},
      {"scheme change leaves the origin", "http://127.0.0.1:3000", "https://127.0.0.1:3000/x", bad_path, false},
      {"credentials smuggled in by the path", "https://core.example", "//u:p@core.example/x", bad_path, false},
      {"unresolvable path", "https://core.example", "http://[::1/x", bad_path, false},
  };
  for (const auto& c : cases) {
    const auto result = core_api_url(c.path, c.origin);
    if (c.ok) {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
      EXPECT_EQ(result->href(), c.expected) << c.name;
    } else {
      ASSERT_FALSE(result.has_value()) << c.name << ": got " << result->href();
      EXPECT_EQ(result.error(), c.expected) << c.name;
    }
  }
}

TEST(CoreApiUrl, DefaultSettingIsTheBuildValue) {
  const auto result = core_api_url("/api/v1/game/release");
  const auto expected = core_api_url("/api/v1/game/release", deployment::core_api_origin);
  ASSERT_EQ(result.has_value(), expected.has_value());
  if (result) {
    EXPECT_EQ(result->href(), expected->href());
  }
}

}  // namespace
}  // namespace vesk::routines
