#include "platform/path_list.hpp"

#include "platform/game_platform.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::platform {
namespace {

using List = std::vector<std::string>;

TEST(SplitPathList, WindowsRule) {
  struct Case {
    const char* name;
    std::string value;
    List entries;
  };
  const Case cases[] = {
      {"quoted stretch keeps its ';'", R"(C:\a;"C:\b;c";;d)", {"C:\\a", "C:\\b;c", "", "d"}},
      {"empty", "", {""}},
      {"quotes dropped inside an entry", R"(C:\x"y"z)", {"C:\\xyz"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_path_list_windows(c.value), c.entries) << c.name;
}

TEST(SplitPathList, PosixRuleIsThisPlatforms) {
  EXPECT_EQ(split_path_list_posix("/a:/b::c"), (List{"/a", "/b", "", "c"}));
  EXPECT_EQ(split_path_list_posix("/only"), (List{"/only"}));
  EXPECT_EQ(split_path_list(game_platform().path_list, "/a;b:/c"), (List{"/a;b", "/c"}));
  EXPECT_EQ(split_path_list(PathListRule::windows, "/a;b:/c"), (List{"/a", "b:/c"}));
}

// What a split gives back, a join writes again.
TEST(SplitPathList, JoinOfASplitIsTheSameList) {
  const List entries = {"/a/b.jar", "/c d.jar", ""};
  for (const auto rule : {PathListRule::posix, PathListRule::windows}) {
    const auto joined = join_path_list(rule, entries);
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(split_path_list(rule, *joined), entries);
  }
}

}  // namespace
}  // namespace vesk::platform
