#include "install/pack_manifest.hpp"
#include "support/failure_text.hpp"

#include <gtest/gtest.h>

#include <string>

using vesk::testing::failure_text;

namespace vesk::install {
namespace {

constexpr std::string_view entry_text = R"({"filename":"a.jar","url":"/x/a.jar","sha512":null,"sha256":"ab","size":3})";

std::string manifest_with(std::string_view files) {
  return std::string(
             R"({"version":"1.0.4","minecraftVersion":"26.3","fabricVersion":"0.20.1","testOnly":false,"files":)") +
         std::string(files) + "}";
}

TEST(PackManifest, ReadsAndKeepsTextsAsGiven) {
  const auto manifest = read_mod_manifest(
      manifest_with(R"([{"filename":" A.jar","url":"https://X/y","sha512":null,"sha256":"ABcd","size":0}])"));
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "1.0.4");
  EXPECT_EQ(manifest->minecraft_version, "26.3");
  EXPECT_EQ(manifest->fabric_version, "0.20.1");
  EXPECT_FALSE(manifest->test_only);
  ASSERT_EQ(manifest->files.size(), 1u);
  EXPECT_EQ(manifest->files[0].filename, " A.jar");
  EXPECT_EQ(manifest->files[0].url, "https://X/y");
  EXPECT_FALSE(manifest->files[0].sha512);
  EXPECT_EQ(manifest->files[0].sha256, "ABcd");
  EXPECT_EQ(manifest->files[0].size, 0u);
}

TEST(PackManifest, RecordLevelCases) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;  // the message before its position; empty: reads
  };
  const std::string ok_entry(entry_text);
  const Case cases[] = {
      {"empty files list reads", manifest_with("[]"), ""},
      {"both digests absent", manifest_with(R"([{"filename":"a.jar","url":"u","sha512":null,"size":1}])"), ""},
      {"empty digest is present", manifest_with(R"([{"filename":"a.jar","url":"u","sha256":"","size":1}])"), ""},
      {"size zero", manifest_with(R"([{"filename":"a.jar","url":"u","size":0}])"), ""},
      {"size u64 max", manifest_with(R"([{"filename":"a.jar","url":"u","size":18446744073709551615}])"), ""},
      {"whitespace after the value", manifest_with("[]") + " \t\r\n", ""},
      {"sixth key", R"({"version":"1","extra":1})",
       "unknown field `extra`, expected one of `version`, `minecraftVersion`, `fabricVersion`, `testOnly`, `files`"},
      {"capital V", R"({"Version":"1"})",
       "unknown field `Version`, expected one of `version`, `minecraftVersion`, `fabricVersion`, `testOnly`, "
       "`files`"},
      {"unknown entry key", manifest_with(R"([{"filename":"a.jar","md5":"x"}])"),
       "unknown field `md5`, expected one of `filename`, `url`, `sha512`, `sha256`, `size`"},
      {"size fraction", manifest_with(R"([{"filename":"a.jar","url":"u","size":1.0}])"),
       "invalid type: floating point `1.0`, expected u64"},
      {"size negative", manifest_with(R"([{"filename":"a.jar","url":"u","size":-1}])"),
       "invalid value: integer `-1`, expected u64"},
      {"size above u64", manifest_with(R"([{"filename":"a.jar","url":"u","size":18446744073709551616}])"),
       "invalid type: floating point `1.8446744073709552e19`, expected u64"},
      {"duplicate equal url", manifest_with(R"([{"filename":"a.jar","url":"u","url":"u","size":1}])"),
       "duplicate field `url`"},
      {"duplicate null then string",
       manifest_with(R"([{"filename":"a.jar","url":"u","sha256":null,"sha256":"x","size":1}])"),
       "duplicate field `sha256`"},
      {"testOnly as string",
       R"({"version":"1","minecraftVersion":"26.3","fabricVersion":"0.20.1","testOnly":"false","files":[]})",
       "invalid type: string \"false\", expected a boolean"},
      {"null text", R"({"version":null})", "invalid type: null, expected a string"},
      {"files not a list",
       R"({"version":"1","minecraftVersion":"26.3","fabricVersion":"0.20.1","testOnly":false,"files":{}})",
       "invalid type: map, expected a sequence"},
      {"entry not a record", manifest_with("[1]"), "invalid type: integer `1`, expected struct ModEntry"},
      {"manifest not a record", "true", "invalid type: boolean `true`, expected struct ModManifest"},
      {"no testOnly", R"({"version":"1","minecraftVersion":"26.3","fabricVersion":"0.20.1","files":[]})",
       "missing field `testOnly`"},
      {"no version and no files", R"({"minecraftVersion":"26.3","fabricVersion":"0.20.1","testOnly":true})",
       "missing field `version`"},
      {"entry without size", manifest_with(R"([{"filename":"a.jar","url":"u"}])"), "missing field `size`"},
      {"trailing text", manifest_with("[]") + " x", "trailing characters"},
      {"trailing comma in files", manifest_with(ok_entry.substr(0, 0) + "[" + ok_entry + ",]"), "trailing comma"},
      {"array form", R"(["1","26.3","0.20.1",false,[["a.jar","u",null,"ab",1]]])", ""},
      {"array form short", R"(["1","26.3"])", "invalid length 2, expected struct ModManifest with 5 elements"},
      {"array entry short", manifest_with(R"([["a.jar","u",null,"ab"]])"),
       "invalid length 4, expected struct ModEntry with 5 elements"},
      {"array entry long", manifest_with(R"([["a.jar","u",null,null,1,2]])"), "trailing characters"},
      {"syntax error", "{\"version\" \"1\"}", "expected `:`"},
  };
  for (const auto& c : cases) {
    const auto manifest = read_mod_manifest(c.text);
    if (c.expected.empty()) {
      EXPECT_TRUE(manifest) << c.name << ": " << manifest.error();
    } else {
      ASSERT_FALSE(manifest) << c.name;
      EXPECT_TRUE(manifest.error().starts_with(c.expected + " at line 1 column "))
          << c.name << ": " << manifest.error();
    }
  }
}

TEST(PackManifest, FailureCarriesWhereReadingStopped) {
  EXPECT_EQ(failure_text(read_mod_manifest(R"({"version":"1","extra":1})")),
            "unknown field `extra`, expected one of `version`, `minecraftVersion`, `fabricVersion`, `testOnly`, "
            "`files` at line 1 column 22");
  EXPECT_EQ(failure_text(read_mod_manifest("{\n  \"version\": 5}")),
            "invalid type: integer `5`, expected a string at line 2 column 14");
}

TEST(PackManifest, WritesEveryKeyInDeclaredOrder) {
  ModManifest manifest{
      "1.0.4",
      "26.3",
      "0.20.1",
      false,
      {{"a+b.jar", "/p/a\"b", std::nullopt, "ff", 7}, {"c.jar", "https://c/ž", "ee", std::nullopt, 0}}};
  const std::string text = write_mod_manifest(manifest);
  EXPECT_EQ(text,
            "{\n"
            "  \"version\": \"1.0.4\",\n"
            "  \"minecraftVersion\": \"26.3\",\n"
            "  \"fabricVersion\": \"0.20.1\",\n"
            "  \"testOnly\": false,\n"
            "  \"files\": [\n"
            "    {\n"
            "      \"filename\": \"a+b.jar\",\n"
            "      \"url\": \"/p/a\\\"b\",\n"
            "      \"sha512\": null,\n"
            "      \"sha256\": \"ff\",\n"
            "      \"size\": 7\n"
            "    },\n"
            "    {\n"
            "      \"filename\": \"c.jar\",\n"
            "      \"url\": \"https://c/ž\",\n"
            "      \"sha512\": \"ee\",\n"
            "      \"sha256\": null,\n"
            "      \"size\": 0\n"
            "    }\n"
            "  ]\n"
            "}");
  const auto back = read_mod_manifest(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, manifest);
  EXPECT_EQ(write_mod_manifest(ModManifest{"v", "m", "", true, {}}),
            "{\n  \"version\": \"v\",\n  \"minecraftVersion\": \"m\",\n  \"fabricVersion\": \"\",\n"
            "  \"testOnly\": true,\n  \"files\": []\n}");
}

TEST(PackManifest, EntriesInsideALenientDocument) {
  // A document that passes over its own unknown keys still refuses them in its entries.
  const auto read = [](std::string_view text) {
    std::vector<ModEntry> files;
    std::string name;
    auto result = json::read_document(text, [&](json::JsonCursor& cursor) {
      return json::read_record(cursor, "struct Server",
                               {json::string_field("name", name), mod_entry_list_field("files", files)},
                               json::UnknownFields::ignore);
    });
    return std::make_pair(result, files);
  };
  const auto lenient = read(R"({"name":"s","other":1,"files":[{"filename":"a.jar","url":"u","size":2}]})");
  ASSERT_TRUE(lenient.first) << lenient.first.error().text();
  ASSERT_EQ(lenient.second.size(), 1u);
  EXPECT_EQ(lenient.second[0].size, 2u);
  const auto strict = read(R"({"name":"s","files":[{"filename":"a.jar","url":"u","size":2,"x":0}]})");
  ASSERT_FALSE(strict.first);
  EXPECT_TRUE(strict.first.error().message.starts_with("unknown field `x`")) << strict.first.error().text();
}

}  // namespace
}  // namespace vesk::install
