#include "common/json_write.hpp"

#include <gtest/gtest.h>

namespace vesk::json {
namespace {

TEST(JsonWrite, PrettyFormSortsKeysAndEndsWithoutLineFeed) {
  const nlohmann::json value = {{"b", nlohmann::json::array()}, {"a", {{"y", {1, 2}}, {"x", nullptr}}}};
  EXPECT_EQ(to_pretty_json(value),
            "{\n  \"a\": {\n    \"x\": null,\n    \"y\": [\n      1,\n      2\n    ]\n  },\n  \"b\": []\n}");
  EXPECT_EQ(to_pretty_json(nlohmann::json{{"ramMb", 6144}}), "{\n  \"ramMb\": 6144\n}");
  EXPECT_EQ(to_pretty_json(nlohmann::json{{"ramMb", 6144}}).size(), 19U);
  EXPECT_EQ(to_compact_json(value), R"({"a":{"x":null,"y":[1,2]},"b":[]})");
}

TEST(JsonWrite, OrderedFormKeepsDeclaredOrder) {
  nlohmann::ordered_json entry;
  entry["filename"] = "a.jar";
  entry["sha512"] = nullptr;
  entry["size"] = 18446744073709551615ULL;
  EXPECT_EQ(to_pretty_json(entry),
            "{\n  \"filename\": \"a.jar\",\n  \"sha512\": null,\n  \"size\": 18446744073709551615\n}");
  EXPECT_EQ(to_compact_json(entry), R"({"filename":"a.jar","sha512":null,"size":18446744073709551615})");
}

TEST(JsonWrite, EscapesOnlyWhatMustBeEscaped) {
  const nlohmann::json text = "q\"b\\c\x01\n\t P\xc5\x99\xc3\xadli\xc5\xa1 /";
  EXPECT_EQ(to_compact_json(text), "\"q\\\"b\\\\c\\u0001\\n\\t P\xc5\x99\xc3\xadli\xc5\xa1 /\"");
  // Invalid UTF-8 never throws.
  EXPECT_EQ(to_compact_json(nlohmann::json("a\xff"
                                           "b")),
            "\"a\xef\xbf\xbd"
            "b\"");
}

}  // namespace
}  // namespace vesk::json
