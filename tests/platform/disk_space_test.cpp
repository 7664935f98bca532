#include "platform/disk_space.hpp"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "support/temp_tree.hpp"

namespace vesk::platform {
namespace {

TEST(DiskSpace, AnExistingFolderHasItsVolumesFreeBytesAndAMissingOneTheSystemError) {
  vesk::testing::TempTree tree;
  const auto bytes = available_disk_bytes(tree.root());
  ASSERT_TRUE(bytes) << bytes.error().message();
  struct statvfs info {};
  ASSERT_EQ(::statvfs(tree.root().c_str(), &info), 0);
  // The space available to everyone is at most what the volume has free.
  EXPECT_LE(*bytes, static_cast<std::uint64_t>(info.f_bfree) * info.f_frsize + 64 * 1024 * 1024);
  EXPECT_GT(*bytes, 0u);

  const auto missing = available_disk_bytes(tree.root() / "missing");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().value(), ENOENT);
  EXPECT_EQ(missing.error().category(), std::system_category());
}

}  // namespace
}  // namespace vesk::platform
