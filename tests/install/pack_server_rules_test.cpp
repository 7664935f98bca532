#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "hex_text.hpp"
#include "install/server_pack_rules.hpp"
#include "pack_rule_cases.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

using testing::ascii_upper;
using testing::cdn_entries;
using testing::cdn_entry;
using testing::changed;
using testing::RuleCase;

constexpr std::string_view blocked_bytes = "never install me";
const std::string blocked_sha = *digest_hex(DigestKind::sha256, blocked_bytes);
const std::array<std::string_view, 1> blocked_list = {blocked_sha};
const PackPolicy policy{testing::rule_cdn_host, {}, blocked_list};

ModManifest fabric(std::vector<ModEntry> files) {
  return ModManifest{"anything", "26.3", "0.20.1", false, std::move(files)};
}

TEST(ServerPackRules, Cases) {
  const std::string unsupported(unsupported_server_pack_text);
  const std::string unapproved(unapproved_artifact_text);
  const std::string too_big(server_pack_size_limit_text);
  const std::uint64_t mib120 = 120u << 20;
  const RuleCase cases[] = {
      {"vanilla without files", ModManifest{"", "26.3", "", false, {}}, ""},
      {"vanilla with a file", ModManifest{"", "26.3", "", false, {cdn_entry("mod.jar")}}, unsupported},
      {"Fabric without files", fabric({}), ""},
      {"120 files", fabric(cdn_entries(120, 1)), ""},
      {"121 files", fabric(cdn_entries(121, 1)), unsupported},
      {"test-only", changed(fabric({}), [](auto& m) { m.test_only = true; }), unsupported},
      {"game version 1.21.1", ModManifest{"", "1.21.1", "0.16.14", false, {}}, unsupported},
      {"other loader", changed(fabric({}), [](auto& m) { m.fabric_version = "0.16.14"; }), unsupported},
      {"version not examined", changed(fabric({cdn_entry("mod.jar")}), [](auto& m) { m.version = "what/ever"; }), ""},
      {"only sha512",
       fabric({changed(cdn_entry("mod.jar"),
                       [](auto& e) {
                         e.sha256.reset();
                         e.sha512 = std::string(128, 'F');
                       })}),
       ""},
      {"both digests", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha512 = std::string(128, 'f'); })}),
       unapproved},
      {"no digest", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256.reset(); })}), unapproved},
      {"short sha512",
       fabric({changed(cdn_entry("mod.jar"),
                       [](auto& e) {
                         e.sha256.reset();
                         e.sha512 = std::string(127, 'f');
                       })}),
       unapproved},
      {"non-hex sha256", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = std::string(64, 'x'); })}),
       unapproved},
      {"blocked digest", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = blocked_sha; })}), unapproved},
      {"blocked digest in capitals passes here",
       fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = ascii_upper(blocked_sha); })}), ""},
      {"Core API path",
       fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.url = "/api/v1/game/artifacts/1/mod.jar"; })}),
       unapproved},
      {"bad file name", fabric({cdn_entry("mod .jar")}), unapproved},
      {"same name in other case", fabric({cdn_entry("mod.jar"), cdn_entry("Mod.jar")}), unapproved},
      {"size 0", fabric({cdn_entry("mod.jar", 0)}), unapproved},
      {"size 128 MiB", fabric({cdn_entry("mod.jar", 134217728)}), ""},
      {"size over 128 MiB", fabric({cdn_entry("mod.jar", 134217729)}), unapproved},
      {"eight files of 120 MiB", fabric(cdn_entries(8, mib120)), ""},
      {"nine files of 120 MiB", fabric(cdn_entries(9, mib120)), too_big},
      {"size limit only after the last file",
       changed(fabric(cdn_entries(10, mib120)), [](auto& m) { m.files[9].size = 0; }), unapproved},
  };
  testing::expect_rule_cases(cases, [](const ModManifest& manifest) { return validate_server_pack(manifest, policy); });
}

TEST(BlockedContent, ChecksTheFileOnDisk) {
  vesk::testing::TempTree tree;
  const auto blocked_file = tree.write("mods/blocked.jar", blocked_bytes);
  const auto other_file = tree.write("mods/other.jar", "harmless");
  const auto empty_file = tree.write("mods/empty.jar", "");

  const auto blocked = check_blocked_content(blocked_file, blocked_list);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "Blocked modpack content");
  EXPECT_TRUE(check_blocked_content(other_file, blocked_list));
  EXPECT_TRUE(check_blocked_content(empty_file, blocked_list));
  EXPECT_TRUE(check_blocked_content(blocked_file)) << "the build's list does not hold the fixture digest";

  const auto missing = check_blocked_content(tree.root() / "mods/missing.jar", blocked_list);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vesk::install
