#include "common/json_float_text.hpp"

#include <gtest/gtest.h>

namespace vesk::json {
namespace {

TEST(JsonFloatText, ShortestFormWithFractionOrExponent) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},           {-0.0, "-0.0"},
      {0.0, "0.0"},           {4096.5, "4096.5"},
      {1e3, "1000.0"},        {1e15, "1000000000000000.0"},
      {1e16, "1e16"},         {18446744073709551616.0, "1.8446744073709552e19"},
      {0.1, "0.1"},           {0.0001, "0.0001"},
      {0.00001, "0.00001"},   {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},     {123456.789, "123456.789"},
      {-2.5e300, "-2.5e300"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(format_float(value), expected) << expected;
  }
}

}  // namespace
}  // namespace vesk::json
