#include "platform/file_lock.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "support/lock_holder.hpp"

extern char** environ;

namespace vesk::platform {
namespace {

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vesk-lock-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = dir_ / "file.lock";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path dir_;
  std::filesystem::path path_;
};

TEST_F(FileLockTest, OpensCloseOnExecWithoutTruncating) {
  {
    std::FILE* file = std::fopen(path_.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("kept", file);
    std::fclose(file);
  }
  auto lock = FileLock::open(path_);
  ASSERT_TRUE(lock.has_value());
  EXPECT_NE(::fcntl(lock->native_handle(), F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_TRUE(lock->try_lock_exclusive().has_value());
  EXPECT_EQ(std::filesystem::file_size(path_), 4u);
}

TEST_F(FileLockTest, SecondDescriptorInTheSameProcessIsRefused) {
  auto first = FileLock::open(path_);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(first->try_lock_exclusive().has_value());

  auto second = FileLock::open(path_);
  ASSERT_TRUE(second.has_value());
  auto refused = second->try_lock_exclusive();
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), std::errc::operation_would_block);
  EXPECT_FALSE(second->locked());

  first->close();
  EXPECT_TRUE(second->try_lock_exclusive().has_value());
}

TEST_F(FileLockTest, LockHeldByAnotherProcessIsRefusedUntilItEnds) {
  auto holder = testing::LockHolder::start(path_);
  ASSERT_TRUE(holder.has_value()) << holder.error();

  auto ours = FileLock::open(path_);
  ASSERT_TRUE(ours.has_value());
  EXPECT_FALSE(ours->try_lock_exclusive().has_value());

  ASSERT_TRUE(holder->release());
  EXPECT_TRUE(ours->try_lock_exclusive().has_value());
}

TEST_F(FileLockTest, ChildProcessDoesNotInheritTheLock) {
  auto ours = FileLock::open(path_);
  ASSERT_TRUE(ours.has_value());
  ASSERT_TRUE(ours->try_lock_exclusive().has_value());

  // A child that outlives our descriptor would keep the lock if it had inherited it.
  pid_t child = 0;
  const char* argv[] = {"sleep", "30", nullptr};
  ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
  ours->close();

  auto again = FileLock::open(path_);
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->try_lock_exclusive().has_value());

  ::kill(child, SIGKILL);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
}

TEST_F(FileLockTest, OpenFailureCarriesTheSystemError) {
  auto missing = FileLock::open(dir_ / "no-such-folder" / "file.lock");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace vesk::platform
