#include "routines/runtime_lock.hpp"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "routines/runtime_busy.hpp"
#include "routines/runtime_root.hpp"
#include "routines/safe_join.hpp"
#include "support/lock_holder.hpp"

namespace vesk::routines {
namespace {

namespace fs = std::filesystem;

class RuntimeLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vesk-rtlock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    base_ = pattern;
    root_ = base_ / "data" / "app" / "poltaru-runtime";
  }
  void TearDown() override {
    release_runtime_busy();
    fs::remove_all(base_);
  }

  fs::path base_;
  fs::path root_;
};

TEST(RuntimeRoot, AppendsTheFolderOrPassesTheResolverText) {
  EXPECT_EQ(runtime_root(fs::path("/d/net.poltaru.vesk.windows")),
            fs::path("/d/net.poltaru.vesk.windows/poltaru-runtime"));
  EXPECT_EQ(runtime_root(std::unexpected(std::string("unknown path"))), std::unexpected(std::string("unknown path")));
}

TEST_F(RuntimeLockTest, CreatesTheMissingRootAndKeepsAnOldFile) {
  {
    auto lock = acquire_runtime_lock(root_);
    ASSERT_TRUE(lock.has_value()) << lock.error();
    EXPECT_TRUE(lock->held());
    EXPECT_TRUE(fs::is_regular_file(root_ / ".runtime.lock"));
  }
  std::ofstream(root_ / ".runtime.lock") << "left from before";
  auto again = acquire_runtime_lock(root_);
  ASSERT_TRUE(again.has_value()) << again.error();
  EXPECT_EQ(fs::file_size(root_ / ".runtime.lock"), 16u);
}

TEST_F(RuntimeLockTest, SecondHolderInThisProcessIsRefusedUntilTheFirstCloses) {
  auto first = acquire_runtime_lock(root_);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(acquire_runtime_lock(root_), std::unexpected(std::string(runtime_in_use_text)));
  first->release();
  EXPECT_FALSE(first->held());
  EXPECT_TRUE(acquire_runtime_lock(root_).has_value());
}

TEST_F(RuntimeLockTest, HolderInAnotherProcessIsRefused) {
  fs::create_directories(root_);
  auto holder = testing::LockHolder::start(root_ / ".runtime.lock");
  ASSERT_TRUE(holder.has_value()) << holder.error();

  // The play order: the flag is taken, the lock refused, and the flag is free again at once.
  EXPECT_EQ(take_runtime_with_lock(root_, "busy"), std::unexpected(std::string(runtime_in_use_text)));
  EXPECT_EQ(runtime_busy_flag().load(), 0);

  ASSERT_TRUE(holder->release());
  auto taken = take_runtime_with_lock(root_, "busy");
  ASSERT_TRUE(taken.has_value()) << taken.error();
  EXPECT_TRUE(taken->holds_lock());
  EXPECT_EQ(runtime_busy_flag().load(), 1);
}

TEST_F(RuntimeLockTest, LinkedRootIsRefusedBySafeJoin) {
  fs::create_directories(base_ / "real");
  fs::create_directory_symlink(base_ / "real", base_ / "linked");
  EXPECT_EQ(acquire_runtime_lock(base_ / "linked"), std::unexpected(std::string(symlink_in_path_text)));
  EXPECT_FALSE(fs::exists(base_ / "real" / ".runtime.lock"));
}

TEST_F(RuntimeLockTest, UncreatableRootGivesTheIoText) {
  std::ofstream(base_ / "file") << "x";
  auto refused = acquire_runtime_lock(base_ / "file" / "root");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace vesk::routines
