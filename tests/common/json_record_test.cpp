#include "common/json_record.hpp"
#include "support/failure_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using vesk::testing::failure_text;

namespace vesk::json {
namespace {

// Records shaped like the pack manifest and its entries: unknown keys refused.
struct Entry {
  std::string filename;
  std::string url;
  std::optional<std::string> sha512;
  std::optional<std::string> sha256;
  std::uint64_t size = 0;
};

struct Manifest {
  std::string version;
  std::string minecraft_version;
  std::string fabric_version;
  bool test_only = false;
  std::vector<Entry> files;
};

std::expected<void, JsonError> read_entry(JsonCursor& cursor, Entry& entry) {
  return read_record(cursor, "struct ModEntry",
                     {string_field("filename", entry.filename), string_field("url", entry.url),
                      optional_string_field("sha512", entry.sha512), optional_string_field("sha256", entry.sha256),
                      u64_field("size", entry.size)},
                     UnknownFields::refuse);
}

std::expected<Manifest, std::string> read_manifest(std::string_view text) {
  Manifest m;
  const auto result = read_document(text, [&m](JsonCursor& cursor) {
    return read_record(cursor, "struct ModManifest",
                       {string_field("version", m.version), string_field("minecraftVersion", m.minecraft_version),
                        string_field("fabricVersion", m.fabric_version), bool_field("testOnly", m.test_only),
                        sequence_field("files",
                                       [&m](JsonCursor& c) {
                                         Entry e;
                                         auto r = read_entry(c, e);
                                         m.files.push_back(std::move(e));
                                         return r;
                                       })},
                       UnknownFields::refuse);
  });
  if (!result) {
    return std::unexpected(result.error().text());
  }
  return m;
}

// A record that passes over unknown keys, with one u32 field.
std::expected<std::uint32_t, std::string> read_settings(std::string_view text) {
  std::uint32_t ram = 0;
  const auto result = read_document(text, [&ram](JsonCursor& cursor) {
    return read_record(cursor, "struct Settings", {u32_field("ramMb", ram)}, UnknownFields::ignore);
  });
  if (!result) {
    return std::unexpected(result.error().text());
  }
  return ram;
}

constexpr const char* head =
    R"({"version":"1.0.4","minecraftVersion":"26.3","fabricVersion":"0.20.1","testOnly":false,)";

TEST(JsonRecord, ManifestFailures) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  const std::string h = head;
  const Case cases[] = {
      {"sixth key", h + R"("files":[],"extra":1})",
       "unknown field `extra`, expected one of `version`, `minecraftVersion`, "
       "`fabricVersion`, `testOnly`, `files` at line 1 column 105"},
      {"capital V", R"({"Version":"1"})",
       "unknown field `Version`, expected one of `version`, `minecraftVersion`, "
       "`fabricVersion`, `testOnly`, `files` at line 1 column 10"},
      {"unknown key before space", R"({"bogus" : 1})",
       "unknown field `bogus`, expected one of `version`, "
       "`minecraftVersion`, `fabricVersion`, `testOnly`, `files` at line 1 column 9"},
      {"testOnly as string", R"({"testOnly":"false"})",
       "invalid type: string \"false\", expected a boolean at line 1 column 19"},
      {"missing testOnly", R"({"version":"1","minecraftVersion":"2","fabricVersion":"3","files":[]})",
       "missing field `testOnly` at line 1 column 69"},
      {"missing version and files", R"({"minecraftVersion":"2","fabricVersion":"3","testOnly":true})",
       "missing field `version` at line 1 column 60"},
      {"null text", R"({"version":null})", "invalid type: null, expected a string at line 1 column 15"},
      {"files not a list", R"({"files":{}})", "invalid type: map, expected a sequence at line 1 column 9"},
      {"entry not a record", h + R"("files":["a.jar"])",
       "invalid type: string \"a.jar\", expected struct ModEntry at line 1 column 103"},
      {"files trailing comma", h + R"("files":[{"filename":"a","url":"/a","size":1},]})",
       "trailing comma at line 1 column 134"},
      {"entry unknown key", h + R"("files":[{"filename":"a","md5":"x"}]})",
       "unknown field `md5`, expected one of `filename`, `url`, `sha512`, `sha256`, `size` at line 1 column 117"},
      {"entry repeated url", h + R"("files":[{"url":"/a","url":"/a"}]})", "duplicate field `url` at line 1 column 113"},
      {"entry digest null then text", h + R"("files":[{"sha256":null,"sha256":"ab"}]})",
       "duplicate field `sha256` at line 1 column 119"},
      {"size fraction", h + R"("files":[{"size":1.0}]})",
       "invalid type: floating point `1.0`, expected u64 at line 1 column 107"},
      {"size exponent", h + R"("files":[{"size":1e3}]})",
       "invalid type: floating point `1000.0`, expected u64 at line 1 column 107"},
      {"size negative", h + R"("files":[{"size":-1}]})",
       "invalid value: integer `-1`, expected u64 at line 1 column 106"},
      {"size above u64", h + R"("files":[{"size":18446744073709551616}]})",
       "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 124"},
      {"size as text", h + R"("files":[{"size":"1"}]})",
       "invalid type: string \"1\", expected u64 at line 1 column 107"},
      {"entry missing size", h + R"("files":[{"filename":"a","url":"/a"}]})",
       "missing field `size` at line 1 column 123"},
      {"trailing text", h + R"("files":[]}x)", "trailing characters at line 1 column 99"},
      {"short array form", R"(["1","26.3"])",
       "invalid length 2, expected struct ModManifest with 5 elements at line 1 column 12"},
      {"long array form", R"(["1","26.3","0.20.1",false,[],6])", "trailing characters at line 1 column 31"},
      {"entry array without digests", h + R"("files":[["a","/a",1]]})",
       "invalid type: integer `1`, expected a string at line 1 column 107"},
      {"not a record", "7", "invalid type: integer `7`, expected struct ModManifest at line 1 column 1"},
      {"syntax error inside", h + R"("files":[{"filename":"a" "url":"/a"}]})",
       "expected `,` or `}` at line 1 column 113"},
  };
  for (const auto& c : cases) {
    const auto result = read_manifest(c.text);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error(), c.expected) << c.name;
  }
}

TEST(JsonRecord, ManifestReads) {
  const std::string h = head;
  const auto empty = read_manifest(h + R"("files":[]}  )"
                                       "\n");
  ASSERT_TRUE(empty.has_value()) << empty.error();
  EXPECT_EQ(empty->version, "1.0.4");
  EXPECT_TRUE(empty->files.empty());

  const auto full = read_manifest(
      h + R"("files":[{"sha512":null,"filename":"a.jar","url":"/a","size":18446744073709551615},)"
          R"(["b.jar","https://x/b","",null,0]]})");
  ASSERT_TRUE(full.has_value()) << full.error();
  ASSERT_EQ(full->files.size(), 2U);
  EXPECT_FALSE(full->files[0].sha512.has_value());
  EXPECT_FALSE(full->files[0].sha256.has_value());
  EXPECT_EQ(full->files[0].size, 18446744073709551615ULL);
  EXPECT_EQ(full->files[1].sha512, std::optional<std::string>(""));
  EXPECT_FALSE(full->files[1].sha256.has_value());

  const auto as_array = read_manifest(R"(["1","26.3","",true,[]])");
  ASSERT_TRUE(as_array.has_value()) << as_array.error();
  EXPECT_TRUE(as_array->test_only);
}

TEST(JsonRecord, SettingsLikeRecord) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::uint32_t> value;  // none: refused
  };
  const Case cases[] = {
      {"plain", R"({"ramMb":6144})", 6144},
      {"other members first", R"({"theme":{"a":[1,2]},"ramMb":2048})", 2048},
      {"array form", "[2048]", 2048},
      {"u32 max", R"({"ramMb":4294967295})", 4294967295U},
      {"above u32", R"({"ramMb":4294967296})", std::nullopt},
      {"fraction", R"({"ramMb":2048.0})", std::nullopt},
      {"negative", R"({"ramMb":-512})", std::nullopt},
      {"minus zero", R"({"ramMb":-0})", std::nullopt},
      {"string", R"({"ramMb":"2048"})", std::nullopt},
      {"empty object", "{}", std::nullopt},
      {"repeated", R"({"ramMb":2048,"ramMb":3072})", std::nullopt},
      {"other case", R"({"ramMB":2048})", std::nullopt},
      {"empty array", "[]", std::nullopt},
      {"long array", "[2048,1]", std::nullopt},
      {"stray letter", R"({"ramMb":2048}x)", std::nullopt},
      {"byte-order mark", "\xEF\xBB\xBF{\"ramMb\":2048}", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = read_settings(c.text);
    if (c.value) {
      ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error();
      EXPECT_EQ(*result, *c.value) << c.name;
    } else {
      EXPECT_FALSE(result.has_value()) << c.name;
    }
  }
  EXPECT_EQ(failure_text(read_settings(R"({"ramMb":4294967296})")),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 19");
  EXPECT_EQ(failure_text(read_settings(R"({"ramMb":-0})")),
            "invalid type: floating point `-0.0`, expected u32 at line 1 column 11");
  EXPECT_EQ(failure_text(read_settings("[]")),
            "invalid length 0, expected struct Settings with 1 element at line 1 column 2");
  EXPECT_EQ(failure_text(read_settings("{}")), "missing field `ramMb` at line 1 column 2");
  EXPECT_EQ(failure_text(read_settings("{\"other\":1 }")), "missing field `ramMb` at line 1 column 12");
  // Skipped members are still read strictly.
  EXPECT_EQ(failure_text(read_settings(R"({"x":{"a":1,"a":2},"ramMb":1})")), "duplicate field `a` at line 1 column 15");
  EXPECT_EQ(failure_text(read_settings("{\"x\":" + std::string(200, '[') + std::string(200, ']') + "}")),
            "recursion limit exceeded at line 1 column 133");
  EXPECT_TRUE(read_settings("{\"x\":" + std::string(127, '[') + std::string(127, ']') + ",\"ramMb\":1}").has_value());
}

TEST(JsonRecord, DescribesMismatchedValues) {
  struct Case {
    const char* name;
    nlohmann::json value;
    const char* expected_kind;
    std::string expected;
  };
  const Case cases[] = {
      {"string for boolean", "x", "a boolean", R"(invalid type: string "x", expected a boolean)"},
      {"quote escaped", "a\"b\n", "a boolean", R"(invalid type: string "a\"b\n", expected a boolean)"},
      {"null for string", nullptr, "a string", "invalid type: null, expected a string"},
      {"number for string", 5, "a string", "invalid type: integer `5`, expected a string"},
      {"negative for string", -5, "a string", "invalid type: integer `-5`, expected a string"},
      {"fraction for u32", 4096.5, "u32", "invalid type: floating point `4096.5`, expected u32"},
      {"whole float for u32", 2048.0, "u32", "invalid type: floating point `2048.0`, expected u32"},
      {"negative for u32", -512, "u32", "invalid value: integer `-512`, expected u32"},
      {"too large for u32", 4294967296ULL, "u32", "invalid value: integer `4294967296`, expected u32"},
      {"boolean for u32", true, "u32", "invalid type: boolean `true`, expected u32"},
      {"list for string", nlohmann::json::array(), "a string", "invalid type: sequence, expected a string"},
      {"object for boolean", nlohmann::json::object(), "a boolean", "invalid type: map, expected a boolean"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_type_mismatch(c.value, c.expected_kind), c.expected) << c.name;
  }
  EXPECT_EQ(value_as_u32(nlohmann::json(4294967295ULL)).value(), 4294967295U);
  EXPECT_EQ(value_as_u32(nlohmann::json(0)).value(), 0U);
  EXPECT_EQ(failure_text(value_as_u32(nlohmann::json(-1))), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(failure_text(value_as_u32(nlohmann::json("7"))), R"(invalid type: string "7", expected u32)");
  EXPECT_EQ(value_as_bool(nlohmann::json(false)).value(), false);
  EXPECT_EQ(failure_text(value_as_bool(nlohmann::json(nullptr))), "invalid type: null, expected a boolean");
  EXPECT_EQ(value_as_string(nlohmann::json("t")).value(), "t");
  EXPECT_EQ(failure_text(value_as_string(nlohmann::json(1.5))),
            "invalid type: floating point `1.5`, expected a string");
}

}  // namespace
}  // namespace vesk::json
