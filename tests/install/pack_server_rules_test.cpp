#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "install/server_pack_rules.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

constexpr std::string_view blocked_bytes = "never install me";
const std::string blocked_sha = *digest_hex(DigestKind::sha256, blocked_bytes);
const std::array<std::string_view, 1> blocked_list = {blocked_sha};
const PackPolicy policy{"cdn.example", {}, blocked_list};

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

ModEntry cdn_entry(std::string name, std::uint64_t size = 10) {
  const std::string url = "https://cdn.example/data/AAAA1111/versions/BBBB2222/" + name;
  return ModEntry{std::move(name), url, std::nullopt, std::string(64, 'a'), size};
}

ModManifest fabric(std::vector<ModEntry> files) { return ModManifest{"anything", "26.3", "0.20.1", false, std::move(files)}; }

std::vector<ModEntry> many(std::size_t count, std::uint64_t size) {
  std::vector<ModEntry> files;
  for (std::size_t i = 0; i < count; ++i) {
    files.push_back(cdn_entry("mod-" + std::to_string(i) + ".jar", size));
  }
  return files;
}

template <typename T, typename F>
T changed(T value, F change) {
  change(value);
  return value;
}

TEST(ServerPackRules, Cases) {
  const std::string unsupported(unsupported_server_pack_text);
  const std::string unapproved(unapproved_artifact_text);
  const std::string too_big(server_pack_size_limit_text);
  const std::uint64_t mib120 = 120u << 20;
  struct Case {
    const char* name;
    ModManifest manifest;
    std::string error;  // empty: valid
  };
  const Case cases[] = {
      {"vanilla without files", ModManifest{"", "26.3", "", false, {}}, ""},
      {"vanilla with a file", ModManifest{"", "26.3", "", false, {cdn_entry("mod.jar")}}, unsupported},
      {"Fabric without files", fabric({}), ""},
      {"120 files", fabric(many(120, 1)), ""},
      {"121 files", fabric(many(121, 1)), unsupported},
      {"test-only", changed(fabric({}), [](auto& m) { m.test_only = true; }), unsupported},
      {"game version 1.21.1", ModManifest{"", "1.21.1", "0.16.14", false, {}}, unsupported},
      {"other loader", changed(fabric({}), [](auto& m) { m.fabric_version = "0.16.14"; }), unsupported},
      {"version not examined", changed(fabric({cdn_entry("mod.jar")}), [](auto& m) { m.version = "what/ever"; }), ""},
      {"only sha512", fabric({changed(cdn_entry("mod.jar"), [](auto& e) {
         e.sha256.reset();
         e.sha512 = std::string(128, 'F');
       })}),
       ""},
      {"both digests", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha512 = std::string(128, 'f'); })}),
       unapproved},
      {"no digest", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256.reset(); })}), unapproved},
      {"short sha512", fabric({changed(cdn_entry("mod.jar"), [](auto& e) {
         e.sha256.reset();
         e.sha512 = std::string(127, 'f');
       })}),
       unapproved},
      {"non-hex sha256", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = std::string(64, 'x'); })}),
       unapproved},
      {"blocked digest", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = blocked_sha; })}), unapproved},
      {"blocked digest in capitals passes here",
       fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.sha256 = upper(blocked_sha); })}), ""},
      {"Core API path", fabric({changed(cdn_entry("mod.jar"), [](auto& e) { e.url = "/api/v1/game/artifacts/1/mod.jar"; })}),
       unapproved},
      {"bad file name", fabric({cdn_entry("mod .jar")}), unapproved},
      {"same name in other case", fabric({cdn_entry("mod.jar"), cdn_entry("Mod.jar")}), unapproved},
      {"size 0", fabric({cdn_entry("mod.jar", 0)}), unapproved},
      {"size 128 MiB", fabric({cdn_entry("mod.jar", 134217728)}), ""},
      {"size over 128 MiB", fabric({cdn_entry("mod.jar", 134217729)}), unapproved},
      {"eight files of 120 MiB", fabric(many(8, mib120)), ""},
      {"nine files of 120 MiB", fabric(many(9, mib120)), too_big},
      {"size limit only after the last file",
       changed(fabric(many(10, mib120)), [](auto& m) { m.files[9].size = 0; }), unapproved},
  };
  for (const auto& c : cases) {
    const auto valid = validate_server_pack(c.manifest, policy);
    if (c.error.empty()) {
      EXPECT_TRUE(valid) << c.name << ": " << valid.error();
    } else {
      ASSERT_FALSE(valid) << c.name;
      EXPECT_EQ(valid.error(), c.error) << c.name;
    }
  }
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
