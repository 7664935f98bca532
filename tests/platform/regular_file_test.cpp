// The safe whole-file reader against the things that can stand in a file's place.
#include "platform/regular_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "support/temp_tree.hpp"

namespace vesk::platform {
namespace {

using vesk::testing::TempTree;

TEST(ReadRegularFile, EachPlaceGivesItsKindAtOnce) {
  TempTree tree;
  const auto root = tree.root();
  tree.write("plain", "twelve bytes");
  tree.write("empty", "");
  std::filesystem::create_directory(root / "folder");
  ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(root / "plain", root / "link");
  std::filesystem::create_symlink("/dev/zero", root / "zero-link");
  std::filesystem::create_symlink(root / "missing", root / "dangling");

  struct Case {
    const char* name;
    const char* file;
    FileLinks links;
    std::uint64_t cap;
    std::expected<std::string, ReadFailureKind> result;
  };
  using Kind = ReadFailureKind;
  const Case cases[] = {
      {"a regular file", "plain", FileLinks::refuse, 100, "twelve bytes"},
      {"exactly the cap", "plain", FileLinks::refuse, 12, "twelve bytes"},
      {"one byte past the cap", "plain", FileLinks::refuse, 11, std::unexpected(Kind::too_large)},
      {"an empty file", "empty", FileLinks::refuse, 0, ""},
      {"nothing there", "missing", FileLinks::refuse, 100, std::unexpected(Kind::not_found)},
      {"below a file", "plain/below", FileLinks::refuse, 100, std::unexpected(Kind::not_found)},
      {"a folder", "folder", FileLinks::follow, 100, std::unexpected(Kind::not_regular)},
      {"a named pipe", "fifo", FileLinks::follow, 100, std::unexpected(Kind::not_regular)},
      {"a link, refused", "link", FileLinks::refuse, 100, std::unexpected(Kind::not_regular)},
      {"a link, followed", "link", FileLinks::follow, 100, "twelve bytes"},
      {"/dev/zero through a link", "zero-link", FileLinks::follow, 100, std::unexpected(Kind::not_regular)},
      {"/dev/zero through a refused link", "zero-link", FileLinks::refuse, 100, std::unexpected(Kind::not_regular)},
      {"a dangling link, followed", "dangling", FileLinks::follow, 100, std::unexpected(Kind::not_found)},
  };
  for (const Case& c : cases) {
    auto answer = std::async(std::launch::async, [&] { return read_regular_file(root / c.file, c.cap, c.links); });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(1)), std::future_status::ready) << c.name << " blocked";
    const auto got = answer.get();
    if (c.result) {
      ASSERT_TRUE(got) << c.name << ": " << got.error().text();
      EXPECT_EQ(*got, *c.result) << c.name;
    } else {
      ASSERT_FALSE(got) << c.name;
      EXPECT_EQ(got.error().kind, c.result.error()) << c.name << ": " << got.error().text();
    }
  }
}

TEST(ReadRegularFile, TextsNameTheSystemsErrorOrTheKind) {
  TempTree tree;
  const auto missing = read_regular_file(tree.root() / "missing", 10, FileLinks::follow);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");
  const auto folder = read_regular_file(tree.root(), 10, FileLinks::follow);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().text(), "Not a regular file");
  if (::geteuid() != 0) {
    tree.write("locked", "x");
    ::chmod((tree.root() / "locked").c_str(), 0);
    const auto locked = read_regular_file(tree.root() / "locked", 10, FileLinks::follow);
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.error().kind, ReadFailureKind::io_error);
    EXPECT_EQ(locked.error().text(), "Permission denied (os error 13)");
  }
}

}  // namespace
}  // namespace vesk::platform
