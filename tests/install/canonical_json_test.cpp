#include "install/canonical_json.hpp"

#include <gtest/gtest.h>

#include "install/fabric_profile.hpp"

namespace vesk::install {
namespace {

TEST(CanonicalJson, Vectors) {
  struct Case {
    const char* name;
    nlohmann::json value;
    std::string expected;
  };
  const Case cases[] = {
      {"sorted at every depth", nlohmann::json::parse(R"({"b":{"z":1,"a":[3,{"y":null,"x":true}]},"a":false})"),
       R"({"a":false,"b":{"a":[3,{"x":true,"y":null}],"z":1}})"},
      {"byte order of keys", nlohmann::json::parse(R"({"b":1,"B":2,"a":3,"é":4})"),
       "{\"B\":2,\"a\":3,\"b\":1,\"é\":4}"},
      {"short escapes", nlohmann::json("q\"b\\\b\t\n\f\r"), R"("q\"b\\\b\t\n\f\r")"},
      {"other controls as u00xx", nlohmann::json(std::string("\x01\x1f", 2)), R"("\u0001\u001f")"},
      {"solidus and non-ASCII unescaped", nlohmann::json("a/b ž 日"), "\"a/b ž 日\""},
      {"integers", nlohmann::json::parse("[0,-7,18446744073709551615]"), "[0,-7,18446744073709551615]"},
      {"doubles shortest", nlohmann::json::parse("[0.1,2.5,1e300,1.0,-0.0,25.0]"), "[0.1,2.5,1e300,1.0,-0.0,25.0]"},
      {"double layouts",
       nlohmann::json::parse("[1e15,1e16,123.456,0.00001,0.000001,1.5e-7,-2.5e20,1.7976931348623157e308]"),
       "[1000000000000000.0,1e16,123.456,0.00001,1e-6,1.5e-7,-2.5e20,1.7976931348623157e308]"},
      {"empty containers", nlohmann::json::parse(R"({"a":[],"b":{}})"), R"({"a":[],"b":{}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(canonical_json_text(c.value), c.expected) << c.name;
  }
}

TEST(FabricProfilePin, HashesTheValueAsGiven) {
  auto profile = nlohmann::json::parse(R"({"id":"p","time":"t","libraries":[]})");
  const std::string with_time = canonical_profile_sha256(profile);
  EXPECT_EQ(with_time.size(), 64u);
  EXPECT_TRUE(fabric_profile_matches_pin(profile, with_time));
  remove_profile_time_fields(profile);
  EXPECT_FALSE(fabric_profile_matches_pin(profile, with_time));
  EXPECT_FALSE(filter_pinned_fabric_profile(std::nullopt, with_time).has_value());
  EXPECT_TRUE(filter_pinned_fabric_profile(profile, canonical_profile_sha256(profile)).has_value());
  EXPECT_FALSE(filter_pinned_fabric_profile(profile, with_time).has_value());
}

}  // namespace
}  // namespace vesk::install
