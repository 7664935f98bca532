#include "common/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace vesk {
namespace {

TEST(Utf8, LossyDecodingReplacesEachMaximalInvalidSubpart) {
  const std::string r = "\xef\xbf\xbd";
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"valid mixed", "P\xc5\x99\xc3\xadli\xc5\xa1 \xf0\x9f\x98\x80", "P\xc5\x99\xc3\xadli\xc5\xa1 \xf0\x9f\x98\x80"},
      {"lone continuation", "\x80", r},
      {"overlong two bytes", "\xc0\xaf", r + r},
      {"overlong three bytes", "\xe0\x80\xaf", r + r + r},
      {"truncated four bytes at end", "\xf0\x9f\x98", r},
      {"truncated four bytes before ascii",
       "\xf0\x9f\x98"
       "A",
       r + "A"},
      {"encoded surrogate", "\xed\xa0\x80", r + r + r},
      {"above U+10FFFF", "\xf4\x90\x80\x80", r + r + r + r},
      {"invalid lead bytes", "\xf5\xff\xfe", r + r + r},
      {"several truncations",
       "a\xf1\x80\x80\xe1\x80\xc2"
       "b",
       "a" + r + r + r + "b"},
      {"replacement character itself", r, r},
      {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.input), c.expected) << c.name;
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vesk
