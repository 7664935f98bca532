#include "platform/path_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/game_platform.hpp"
#include "routines/error_text.hpp"

namespace vesk::platform {
namespace {

TEST(PathList, WindowsRule) {
  struct Case {
    const char* name;
    std::vector<std::string> entries;
    std::expected<std::string, char> expected;
  };
  const Case cases[] = {
      {"empty list", {}, ""},
      {"plain entries", {"C:\\a.jar", "b.jar"}, "C:\\a.jar;b.jar"},
      {"separator quoted", {"a;b.jar", "c.jar"}, "\"a;b.jar\";c.jar"},
      {"double quote refused", {"a.jar", "b\".jar"}, std::unexpected('"')},
  };
  for (const auto& c : cases) {
    const auto joined = join_path_list_windows(c.entries);
    if (c.expected) {
      ASSERT_TRUE(joined) << c.name;
      EXPECT_EQ(*joined, *c.expected) << c.name;
    } else {
      ASSERT_FALSE(joined) << c.name;
      EXPECT_EQ(joined.error().offending, c.expected.error()) << c.name;
    }
  }
}

TEST(PathList, PosixRuleIsThePlatformRuleHere) {
  const std::vector<std::string> entries = {"/a/b.jar", "/c;d\".jar"};
  EXPECT_EQ(*join_path_list_posix(entries), "/a/b.jar:/c;d\".jar");
  EXPECT_EQ(*join_path_list(game_platform().path_list, entries), "/a/b.jar:/c;d\".jar");
  EXPECT_EQ(path_list_separator(game_platform().path_list), ':');
  EXPECT_EQ(path_list_separator(PathListRule::windows), ';');
  const std::vector<std::string> with_colon = {"/a:b.jar"};
  const auto refused = join_path_list(PathListRule::posix, with_colon);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().offending, ':');
  EXPECT_FALSE(routines::join_paths_error_text(refused.error()).empty());
}

}  // namespace
}  // namespace vesk::platform
