#include "routines/download_allowlist.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace vesk::routines {
namespace {

struct Case {
  std::string_view name;
  std::string_view url;
  bool allowed;
};

TEST(DownloadAllowlist, ProductionHosts) {
  const Case cases[] = {
      {"plain allowlisted host", "https://piston-meta.mojang.com/mc/game/version_manifest_v2.json", true},
      {"explicit port 443", "https://libraries.minecraft.net:443/a.jar", true},
      {"upper-case host normalised", "https://REPO1.MAVEN.ORG/maven2/x.pom", true},
      {"trailing-dot host is another name", "https://github.com./x", false},
      {"other port", "https://github.com:8443/x", false},
      {"port 80 on https", "https://github.com:80/x", false},
      {"http scheme", "http://github.com/x", false},
      {"http with port 443", "http://github.com:443/x", false},
      {"user name", "https://user@github.com/x", false},
      {"user and password", "https://user:secret@github.com/x", false},
      {"password only", "https://:secret@github.com/x", false},
      {"sub-domain of allowlisted host", "https://sub.github.com/x", false},
      {"allowlisted name as sub-domain of another", "https://github.com.evil.example/x", false},
      {"parent of allowlisted host", "https://mojang.com/x", false},
      {"off-list host", "https://evil.example/x", false},
      {"loopback address", "https://127.0.0.1/x", false},
      {"wss scheme", "wss://github.com/x", false},
      {"every host: adoptium", "https://api.adoptium.net/v3/assets", true},
      {"every host: release assets", "https://release-assets.githubusercontent.com/a", true},
  };
  for (const auto& c : cases) {
    const auto url = url::Url::parse(c.url);
    ASSERT_TRUE(url.has_value()) << c.name << ": " << url.error();
    EXPECT_EQ(is_allowed_download_url(*url), c.allowed) << c.name;
  }
}

TEST(DownloadAllowlist, EveryDeploymentHostPasses) {
  ASSERT_EQ(deployment::download_hosts.size(), 14u);
  for (const auto host : deployment::download_hosts) {
    const auto url = url::Url::parse("https://" + std::string(host) + "/file");
    ASSERT_TRUE(url.has_value()) << host;
    EXPECT_TRUE(is_allowed_download_url(*url)) << host;
  }
}

TEST(DownloadAllowlist, HostListIsAParameter) {
  const std::array<std::string_view, 1> hosts = {"files.example"};
  const auto listed = url::Url::parse("https://files.example/a");
  const auto production = url::Url::parse("https://github.com/a");
  ASSERT_TRUE(listed && production);
  EXPECT_TRUE(is_allowed_download_url(*listed, hosts));
  EXPECT_FALSE(is_allowed_download_url(*production, hosts));
}

}  // namespace
}  // namespace vesk::routines
