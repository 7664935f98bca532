#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "install/managed_pack_rules.hpp"
#include "install/mod_file_name.hpp"
#include "install/mod_url.hpp"
#include "install/pack_revision.hpp"
#include "pack_rule_cases.hpp"

namespace vesk::install {
namespace {

using testing::cdn_entries;
using testing::cdn_entry;
using testing::cdn_url;
using testing::changed;
using testing::RuleCase;

constexpr std::string_view cdn = testing::rule_cdn_host;
const std::string sha_a(64, 'a');
const std::string sha_b(64, 'b');
const std::string sha512_c(128, 'c');
const std::string blocked(64, 'd');
const std::string maker_pin(64, 'e');
constexpr std::array<std::string_view, 1> blocked_list = {
    "dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd"};
constexpr std::array<deployment::PinnedJar, 1> maker_jars = {
    {{"poltaru-client-0.1.0.jar", "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"}}};
const PackPolicy policy{cdn, maker_jars, blocked_list};

ModManifest production(std::vector<ModEntry> files) {
  return ModManifest{"1.0.4", "26.3", "0.20.1", false, std::move(files)};
}

ModEntry test_only_entry() {
  return ModEntry{"fabric-api-0.116.1+1.21.1.jar",
                  "https://cdn.example/data/P7dR8mSH/versions/vtBTVr1F/fabric-api-0.116.1+1.21.1.jar", sha512_c,
                  std::nullopt, 100};
}

ModManifest test_only(std::vector<ModEntry> files) {
  return ModManifest{"test-1.21.1-fabric-0.16.14-pack1", "1.21.1", "0.16.14", true, std::move(files)};
}

TEST(ModFileName, Rule) {
  struct Case {
    const char* name;
    std::string file;
    bool valid;
  };
  const Case cases[] = {
      {"shortest", "a.jar", true},
      {"all allowed bytes", "Az09+-._x.jar", true},
      {"four bytes", ".jar", false},
      {"160 bytes", std::string(156, 'a') + ".jar", true},
      {"161 bytes", std::string(157, 'a') + ".jar", false},
      {"upper-case suffix", "mod.JAR", false},
      {"starts with a dot", ".mod.jar", false},
      {"starts with plus", "+mod.jar", false},
      {"space", "my mod.jar", false},
      {"slash", "a/b.jar", false},
      {"backslash", "a\\b.jar", false},
      {"percent", "a%2B.jar", false},
      {"non-ASCII",
       "m\xc3\xb3"
       "d.jar",
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_mod_file_name(c.file), c.valid) << c.name;
  }
}

TEST(ModFileName, PlusEscape) {
  EXPECT_EQ(encode_plus_in_name("a+b+c.jar"), "a%2Bb%2Bc.jar");
  EXPECT_EQ(decode_plus_in_path("x%2B%2By.jar"), "x++y.jar");
  EXPECT_EQ(encode_plus_in_name(decode_plus_in_path("x%2B%2By.jar")), "x%2B%2By.jar");
  EXPECT_EQ(decode_plus_in_path("x%2by.jar"), "x%2by.jar");
  EXPECT_EQ(decode_plus_in_path("%%2B2B"), "%+2B");
  EXPECT_EQ(ascii_lower("Mod-ÁB.JAR"), "mod-Áb.jar");
}

TEST(ModUrl, Allowed) {
  struct Case {
    const char* name;
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"plain", cdn_url("mod.jar"), true},
      {"explicit 443", "https://cdn.example:443/data/AAAA1111/versions/BBBB2222/mod.jar", true},
      {"capital scheme and host", "HTTPS://CDN.EXAMPLE/data/AAAA1111/versions/BBBB2222/mod.jar", true},
      {"escaped plus", cdn_url("a%2Bb.jar"), true},
      {"escape with lower-case b", cdn_url("a%2bb.jar"), false},
      {"raw plus", cdn_url("a+b.jar"), true},
      {"port 8443", "https://cdn.example:8443/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"http", "http://cdn.example/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"user name", "https://u@cdn.example/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"empty user name", "https://@cdn.example/data/AAAA1111/versions/BBBB2222/mod.jar", true},
      {"password", "https://:p@cdn.example/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"six segments", "https://cdn.example/data/AAAA1111/versions/BBBB2222/x/mod.jar", false},
      {"trailing slash", cdn_url("mod.jar/"), false},
      {"query", cdn_url("mod.jar?x=1"), false},
      {"empty query", cdn_url("mod.jar?"), false},
      {"fragment", cdn_url("mod.jar#x"), false},
      {"other host", "https://cdn.example.org/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"sub-domain", "https://a.cdn.example/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"first segment", "https://cdn.example/date/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"third segment", "https://cdn.example/data/AAAA1111/version/BBBB2222/mod.jar", false},
      {"short project", "https://cdn.example/data/AAAA111/versions/BBBB2222/mod.jar", false},
      {"project with dash", "https://cdn.example/data/AAAA-111/versions/BBBB2222/mod.jar", false},
      {"long version", "https://cdn.example/data/AAAA1111/versions/BBBB22222/mod.jar", false},
      {"bad file name", cdn_url("mod.zip"), false},
      {"relative path", "/data/AAAA1111/versions/BBBB2222/mod.jar", false},
      {"not a URL", "https://", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_allowed_mod_url(c.url, cdn), c.allowed) << c.name;
  }
  EXPECT_TRUE(is_allowed_mod_url("https://cdn.modrinth.com/data/AAAA1111/versions/BBBB2222/mod.jar"))
      << "the build's CDN host";
}

TEST(PackRevision, Parse) {
  struct Case {
    const char* name;
    std::string version;
    std::string error;  // empty: parses
    PackRevision revision{};
  };
  const Case cases[] = {
      {"plain", "1.0.4", "", {1, 0, 4}},
      {"plus sign", "+1.2.3", "", {1, 2, 3}},
      {"u32 max", "4294967295.0.0", "", {4294967295u, 0, 0}},
      {"two parts", "1.0", "Invalid Cindral pack revision"},
      {"four parts", "1.0.4.1", "Invalid Cindral pack revision"},
      {"letter", "1.x.0", "invalid digit found in string"},
      {"empty part", "1..0", "cannot parse integer from empty string"},
      {"empty text", "", "cannot parse integer from empty string"},
      {"lone plus", "+.0.0", "invalid digit found in string"},
      {"minus", "-1.0.0", "invalid digit found in string"},
      {"too large", "4294967296.0.0", "number too large to fit in target type"},
      {"first bad part decides", "1.x.99999999999", "invalid digit found in string"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_pack_revision(c.version);
    if (c.error.empty()) {
      ASSERT_TRUE(parsed) << c.name << ": " << parsed.error();
      EXPECT_EQ(*parsed, c.revision) << c.name;
    } else {
      ASSERT_FALSE(parsed) << c.name;
      EXPECT_EQ(parsed.error(), c.error) << c.name;
    }
  }
  EXPECT_LT(*parse_pack_revision("1.0.9"), *parse_pack_revision("1.0.10"));
}

TEST(ThreeNumberVersion, Form) {
  for (const char* good : {"1.0.4", "0.0.0", "10.20.300", "12345678.0.1"}) {
    EXPECT_TRUE(is_three_number_version(good)) << good;
  }
  for (const char* bad :
       {"1.0", "1.0.4.1", "01.0.4", "1.0.04", "1..4", "1.0.4a", "1.0.123456789", "", "+1.0.4", "1.0.4."}) {
    EXPECT_FALSE(is_three_number_version(bad)) << bad;
  }
}

TEST(ManagedPackRules, Cases) {
  const std::string unsupported(unsupported_pack_text);
  const std::string bad_entry(invalid_pack_entry_text);
  const std::string too_big(pack_size_limit_text);
  const std::uint64_t mib8 = 8u << 20;
  const ModEntry maker{"poltaru-client-0.1.0.jar", "/poltaru/downloads/cindral/poltaru-client-0.1.0.jar", std::nullopt,
                       maker_pin, 5};
  const ModEntry test_entry{"x+y.jar", "/api/v1/game/artifacts/1.0.0/x%2By.jar", std::nullopt, sha_a, 5};
  const ModManifest test_pack{"1.0.0", "1.21.1", "0.16.14", false, {test_entry}};
  const RuleCase cases[] = {
      {"one CDN file", production({cdn_entry("mod.jar")}), ""},
      {"64 files of 8 MiB", production(cdn_entries(64, mib8)), ""},
      {"one byte over 512 MiB", changed(production(cdn_entries(64, mib8)), [](auto& m) { m.files.back().size += 1; }),
       too_big},
      {"size limit at the first entry past it",
       changed(production(cdn_entries(6, 134217728)),
               [](auto& m) {
                 m.files[4].size = 1;
                 m.files[5].size = 0;
               }),
       too_big},
      {"bad entry before the limit is passed",
       changed(production(cdn_entries(6, 134217728)), [](auto& m) { m.files[3].size = 0; }), bad_entry},
      {"65 files", production(cdn_entries(65, 1)), unsupported},
      {"no files", production({}), unsupported},
      {"production marked test-only", changed(production({cdn_entry("mod.jar")}), [](auto& m) { m.test_only = true; }),
       unsupported},
      {"other game version", changed(production({cdn_entry("mod.jar")}), [](auto& m) { m.minecraft_version = "26.2"; }),
       unsupported},
      {"other loader", changed(production({cdn_entry("mod.jar")}), [](auto& m) { m.fabric_version = "0.20.0"; }),
       unsupported},
      {"1.21.1 with the production loader", ModManifest{"1.0.0", "1.21.1", "0.20.1", false, {test_entry}}, unsupported},
      {"version not three numbers", changed(production({cdn_entry("mod.jar")}), [](auto& m) { m.version = "1.0"; }),
       unsupported},
      {"count before entries", production(std::vector<ModEntry>(65, ModEntry{})), unsupported},
      {"same name in other case", production({cdn_entry("Mod.jar"), cdn_entry("mod.jar")}), bad_entry},
      {"bad file name", production({cdn_entry("mod.zip")}), bad_entry},
      {"both digests", production({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha512 = sha512_c; })}), bad_entry},
      {"only sha512",
       production({changed(cdn_entry("mod.jar"),
                           [](auto& e) {
                             e.sha256.reset();
                             e.sha512 = sha512_c;
                           })}),
       bad_entry},
      {"short sha256", production({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = std::string(63, 'a'); })}),
       bad_entry},
      {"non-hex sha256", production({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = std::string(64, 'g'); })}),
       bad_entry},
      {"upper-case sha256",
       production({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = std::string(64, 'A'); })}), ""},
      {"blocked digest", production({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = blocked; })}), bad_entry},
      {"blocked digest in capitals",
       production({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = std::string(64, 'D'); })}), bad_entry},
      {"size 0", production({cdn_entry("mod.jar", 0)}), bad_entry},
      {"size 128 MiB", production({cdn_entry("mod.jar", 134217728)}), ""},
      {"size over 128 MiB", production({cdn_entry("mod.jar", 134217729)}), bad_entry},
      {"Core API path for a third-party jar",
       production({changed(cdn_entry("mod.jar"), [](auto& e) { e.url = "/poltaru/downloads/cindral/mod.jar"; })}),
       bad_entry},
      {"maker jar from the maker path", production({maker}), ""},
      {"maker jar with another digest", production({changed(maker, [](auto& e) { e.sha256 = sha_b; })}), bad_entry},
      {"maker jar with its digest in capitals",
       production({changed(maker, [](auto& e) { e.sha256 = std::string(64, 'E'); })}), bad_entry},
      {"maker jar from the CDN with any digest",
       production({changed(maker,
                           [](auto& e) {
                             e.url = cdn_url("other-name.jar");
                             e.sha256 = sha_b;
                           })}),
       ""},
      {"maker jar path encoded",
       production({changed(maker, [](auto& e) { e.url = "/poltaru/downloads/cindral/poltaru-client-0.1.0.jar?"; })}),
       bad_entry},
      {"maker jar name in other case from the maker path",
       production({changed(maker,
                           [](auto& e) {
                             e.filename = "Poltaru-client-0.1.0.jar";
                             e.url = "/poltaru/downloads/cindral/Poltaru-client-0.1.0.jar";
                           })}),
       bad_entry},
      {"CDN file name differs from filename",
       production({changed(cdn_entry("mod.jar"), [](auto& e) { e.url = cdn_url("z.jar"); })}), ""},
      {"test pack with encoded plus", test_pack, ""},
      {"test pack with raw plus",
       changed(test_pack, [](auto& m) { m.files[0].url = "/api/v1/game/artifacts/1.0.0/x+y.jar"; }), bad_entry},
      {"test pack from another version's path", changed(test_pack, [](auto& m) { m.version = "1.0.1"; }), bad_entry},
      {"test pack from the CDN", changed(test_pack, [](auto& m) { m.files[0] = cdn_entry("x+y.jar"); }), bad_entry},
      {"test pack with sha512 too", changed(test_pack, [](auto& m) { m.files[0].sha512 = sha512_c; }), bad_entry},
      {"test pack ignores the blocked list", changed(test_pack, [](auto& m) { m.files[0].sha256 = blocked; }), ""},
      {"test-only pack", test_only({test_only_entry()}), ""},
      {"test-only pack with escaped plus",
       test_only(
           {changed(test_only_entry(),
                    [](auto& e) {
                      e.url = "https://cdn.example/data/P7dR8mSH/versions/vtBTVr1F/fabric-api-0.116.1%2B1.21.1.jar";
                    })}),
       ""},
      {"test-only pack with a query", test_only({changed(test_only_entry(), [](auto& e) { e.url += "?x"; })}),
       bad_entry},
      {"test-only pack with another project",
       test_only({changed(test_only_entry(),
                          [](auto& e) {
                            e.url = "https://cdn.example/data/P7dR8mSX/versions/vtBTVr1F/fabric-api-0.116.1+1.21.1.jar";
                          })}),
       bad_entry},
      {"test-only pack with sha256", test_only({changed(test_only_entry(), [](auto& e) { e.sha256 = sha_a; })}),
       bad_entry},
      {"test-only pack without sha512", test_only({changed(test_only_entry(), [](auto& e) { e.sha512.reset(); })}),
       bad_entry},
      {"test-only pack with another file", test_only({cdn_entry("mod.jar")}), bad_entry},
      {"test-only pack with two files", test_only({test_only_entry(), cdn_entry("mod.jar")}), unsupported},
      {"test-only pack with a three-number version",
       changed(test_only({test_only_entry()}), [](auto& m) { m.version = "1.0.0"; }), unsupported},
  };
  testing::expect_rule_cases(cases,
                             [](const ModManifest& manifest) { return validate_pack_manifest(manifest, policy); });
}

TEST(ManagedPackRules, BuildSettingsAreConsistent) {
  // The pinned jars are distinct and none of them is blocked.
  for (std::size_t i = 0; i < deployment::maker_jar_pins.size(); ++i) {
    const auto& pin = deployment::maker_jar_pins[i];
    EXPECT_EQ(pin.sha256.size(), 64u) << pin.file_name;
    EXPECT_EQ(ascii_lower(pin.sha256), pin.sha256) << pin.file_name;
    EXPECT_TRUE(is_valid_mod_file_name(pin.file_name)) << pin.file_name;
    for (std::size_t j = i + 1; j < deployment::maker_jar_pins.size(); ++j) {
      EXPECT_NE(pin.sha256, deployment::maker_jar_pins[j].sha256) << pin.file_name;
    }
    for (const auto digest : deployment::blocked_content_sha256) {
      EXPECT_NE(pin.sha256, digest) << pin.file_name;
    }
  }
  for (const auto digest : deployment::blocked_content_sha256) {
    EXPECT_EQ(digest.size(), 64u);
    EXPECT_EQ(ascii_lower(digest), digest);
  }
}

}  // namespace
}  // namespace vesk::install
