#include "common/json_reader.hpp"
#include "support/failure_text.hpp"

#include <gtest/gtest.h>

#include <string>

using vesk::testing::failure_text;

namespace vesk::json {
namespace {

struct FailureCase {
  const char* name;
  std::string text;
  std::string expected;
};

TEST(JsonReader, RefusesMalformedTextWithPosition) {
  const FailureCase cases[] = {
      {"empty", "", "EOF while parsing a value at line 1 column 0"},
      {"only whitespace", " \n", "EOF while parsing a value at line 2 column 0"},
      {"open object", "{", "EOF while parsing an object at line 1 column 1"},
      {"open list", "[1", "EOF while parsing a list at line 1 column 2"},
      {"list after comma", "[1,", "EOF while parsing a value at line 1 column 3"},
      {"list trailing comma", "[1,]", "trailing comma at line 1 column 4"},
      {"object trailing comma", R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"missing colon", R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"missing object comma", R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"missing list comma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"number key", "{1:2}", "key must be a string at line 1 column 2"},
      {"trailing letter", R"({"a":1} x)", "trailing characters at line 1 column 9"},
      {"second value", "1 2", "trailing characters at line 1 column 3"},
      {"repeated key", R"({"a":1,"a":1})", "duplicate field `a` at line 1 column 10"},
      {"repeated key after null", R"({"a":null,"a":"x"})", "duplicate field `a` at line 1 column 13"},
      {"repeated nested key", R"([{"k":[],"k":{}}])", "duplicate field `k` at line 1 column 12"},
      {"bad escape", R"("\q")", "invalid escape at line 1 column 3"},
      {"bad hex escape", R"("\u00zz")", "invalid escape at line 1 column 7"},
      {"short hex escape", R"("\u00)", "EOF while parsing a string at line 1 column 5"},
      {"unterminated string", R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {"lone leading surrogate", R"("\ud800")", "unexpected end of hex escape at line 1 column 8"},
      {"lone trailing surrogate", R"("\udc00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {"surrogate then letter", R"("\ud800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {"control character", "\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"line feed in string", "\"a\nb\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"invalid utf-8", "\"a\xff\"", "invalid unicode code point at line 1 column 4"},
      {"overlong utf-8", "[\"\xc0\xaf\"]", "invalid unicode code point at line 1 column 5"},
      {"utf-8 surrogate", "\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"invalid utf-8 in key", "{\"\xfe\":1}", "invalid unicode code point at line 1 column 4"},
      {"byte-order mark", "\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {"stray byte", "\xff", "expected value at line 1 column 1"},
      {"leading zero", "01", "invalid number at line 1 column 2"},
      {"lone minus", "-", "EOF while parsing a value at line 1 column 1"},
      {"minus letter", "-x", "invalid number at line 1 column 2"},
      {"plus sign", "+1", "expected value at line 1 column 1"},
      {"point at end", "1.", "EOF while parsing a value at line 1 column 2"},
      {"point without digits", "1.e5", "invalid number at line 1 column 3"},
      {"exponent at end", "1e", "EOF while parsing a value at line 1 column 2"},
      {"exponent letter", "1e+x", "invalid number at line 1 column 4"},
      {"too large", "[1e400]", "number out of range at line 1 column 6"},
      {"short literal", "tru", "EOF while parsing a value at line 1 column 3"},
      {"wrong literal", "nul1", "expected ident at line 1 column 4"},
      {"single quotes", "'a'", "expected value at line 1 column 1"},
      {"second line", "{\n  \"a\": x\n}", "expected value at line 2 column 8"},
  };
  for (const auto& c : cases) {
    const auto result = read_json(c.text);
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().text(), c.expected) << c.name;
  }
}

TEST(JsonReader, NestingLimit) {
  const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(read_json(nested(128)).has_value());
  const auto deep = read_json(nested(129));
  ASSERT_FALSE(deep.has_value());
  EXPECT_EQ(deep.error().text(), "recursion limit exceeded at line 1 column 129");
  EXPECT_EQ(failure_text(read_json("[[{\"a\":1}]]", 2)).text(), "recursion limit exceeded at line 1 column 3");
  EXPECT_TRUE(read_json("[[{\"a\":1}]]", 3).has_value());
}

TEST(JsonReader, ReadsValues) {
  struct Case {
    const char* name;
    std::string text;
    nlohmann::json expected;
  };
  const Case cases[] = {
      {"sorted keys", R"( {"b":1,"a":[true,false,null]} )", nlohmann::json{{"a", {true, false, nullptr}}, {"b", 1}}},
      {"escapes", R"("\"\\\/\b\f\n\r\t\u00e9")", "\"\\/\b\f\n\r\t\xc3\xa9"},
      {"surrogate pair", R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
      {"raw utf-8", "\"P\xc5\x99\xc3\xadli\xc5\xa1\"", "P\xc5\x99\xc3\xadli\xc5\xa1"},
      {"empty containers", R"([{},[]])", nlohmann::json::array({nlohmann::json::object(), nlohmann::json::array()})},
      {"trailing line feed", "7\r\n\t ", 7},
  };
  for (const auto& c : cases) {
    const auto result = read_json(c.text);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().text();
    EXPECT_EQ(*result, c.expected) << c.name;
  }
}

TEST(JsonReader, NumberKinds) {
  const auto max_u64 = read_json("18446744073709551615");
  ASSERT_TRUE(max_u64 && max_u64->is_number_unsigned());
  EXPECT_EQ(max_u64->get<std::uint64_t>(), 18446744073709551615ULL);

  const auto above_u64 = read_json("18446744073709551616");
  ASSERT_TRUE(above_u64 && above_u64->is_number_float());
  EXPECT_DOUBLE_EQ(above_u64->get<double>(), 18446744073709551616.0);

  const auto min_i64 = read_json("-9223372036854775808");
  ASSERT_TRUE(min_i64 && min_i64->is_number_integer() && !min_i64->is_number_unsigned());
  EXPECT_EQ(min_i64->get<std::int64_t>(), INT64_MIN);

  const auto minus_zero = read_json("-0");
  ASSERT_TRUE(minus_zero && minus_zero->is_number_float());
  EXPECT_TRUE(std::signbit(minus_zero->get<double>()));

  const auto tiny = read_json("1e-400");
  ASSERT_TRUE(tiny && tiny->is_number_float());
  EXPECT_EQ(tiny->get<double>(), 0.0);

  const auto fraction = read_json("2048.0");
  ASSERT_TRUE(fraction && fraction->is_number_float());
}

TEST(JsonError, TextWithoutPosition) {
  EXPECT_EQ((JsonError{"invalid type: null, expected a string", 0, 0}).text(), "invalid type: null, expected a string");
  EXPECT_EQ((JsonError{"trailing characters", 3, 7}).text(), "trailing characters at line 3 column 7");
}

}  // namespace
}  // namespace vesk::json
