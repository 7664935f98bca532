#include "routines/safe_join.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace vesk::routines {
namespace {

namespace fs = std::filesystem;

class SafeJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vesk-join-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "root";
    fs::create_directories(root_ / "other");
    fs::create_directories(base_ / "elsewhere");
    std::ofstream(base_ / "elsewhere" / "x.jar") << "x";
    fs::create_directory_symlink(base_ / "elsewhere", root_ / "game");                // a linked prefix
    fs::create_symlink(base_ / "elsewhere" / "x.jar", root_ / "other" / "link.jar");  // a linked end
    fs::create_directory_symlink(root_, base_ / "linked-root");                       // a linked root
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_;
  fs::path root_;
};

TEST_F(SafeJoinTest, RefusesBadTextsAndLinks) {
  const std::string forbidden(forbidden_path_text);
  const std::string linked(symlink_in_path_text);
  struct Case {
    const char* name;
    bool linked_root;
    std::string relative;
    std::expected<fs::path, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"plain three components", false, "other/mods/x.jar", fs::path("root/other/mods/x.jar")},
      {"missing prefixes pass", false, "a/b/c/d.txt", fs::path("root/a/b/c/d.txt")},
      {"dots and spaces inside names", false, "a.../b. /.hidden/...", fs::path("root/a.../b. /.hidden/...")},
      {"empty", false, "", std::unexpected(forbidden)},
      {"drive letter", false, "C:/Windows", std::unexpected(forbidden)},
      {"colon inside", false, "a/b:c", std::unexpected(forbidden)},
      {"backslash", false, "a\\b", std::unexpected(forbidden)},
      {"nul", false, std::string("a\0b", 3), std::unexpected(forbidden)},
      {"leading slash", false, "/etc/passwd", std::unexpected(forbidden)},
      {"trailing slash", false, "a/b/", std::unexpected(forbidden)},
      {"doubled slash", false, "a//b", std::unexpected(forbidden)},
      {"dot segment", false, "a/./b", std::unexpected(forbidden)},
      {"dot-dot segment", false, "a/../b", std::unexpected(forbidden)},
      {"only dot-dot", false, "..", std::unexpected(forbidden)},
      {"through a linked prefix", false, "game/x.jar", std::unexpected(linked)},
      {"the linked prefix itself", false, "game", std::unexpected(linked)},
      {"linked final component", false, "other/link.jar", std::unexpected(linked)},
      {"same name below another folder", false, "other/x.jar", fs::path("root/other/x.jar")},
      {"linked root", true, "harmless.txt", std::unexpected(linked)},
      {"text error before link error", true, "a:b", std::unexpected(forbidden)},
  };
  for (const auto& c : cases) {
    const fs::path root = c.linked_root ? base_ / "linked-root" : root_;
    auto joined = safe_join(root, c.relative);
    if (c.expected) {
      ASSERT_TRUE(joined.has_value()) << c.name << ": " << joined.error();
      EXPECT_EQ(*joined, base_ / *c.expected) << c.name;
    } else {
      EXPECT_EQ(joined, c.expected) << c.name;
    }
  }
}

TEST_F(SafeJoinTest, MissingRootIsPassedOver) {
  auto joined = safe_join(base_ / "not-yet", "x/y");
  ASSERT_TRUE(joined.has_value());
  EXPECT_EQ(*joined, base_ / "not-yet" / "x" / "y");
}

TEST(SafeJoinTexts, HaveTheirByteLengths) {
  EXPECT_EQ(forbidden_path_text.size(), 17u);
  EXPECT_EQ(symlink_in_path_text.size(), 39u);
}

}  // namespace
}  // namespace vesk::routines
