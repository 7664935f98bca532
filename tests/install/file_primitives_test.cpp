#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "hex_text.hpp"
#include "install/download_item.hpp"
#include "install/file_digest.hpp"
#include "install/metadata_files.hpp"
#include "support/failure_text.hpp"
#include "support/temp_tree.hpp"

using vesk::testing::failure_text;

namespace vesk::install {
namespace {

using testing::ascii_upper;
using testing::sha1_hex;
using testing::sha256_hex;
using vesk::testing::TempTree;

FileHandle open_read(const std::filesystem::path& path) {
  return FileHandle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

TEST(HashFileHex, DigestsAndLimits) {
  TempTree tree;
  const auto path = tree.write("a.bin", "hello");
  const auto sha1 = hash_file_hex(open_read(path), sha1_hex("x"));
  ASSERT_TRUE(sha1);
  EXPECT_EQ(sha1->hex, sha1_hex("hello"));
  EXPECT_EQ(sha1->bytes, 5u);
  EXPECT_EQ(hash_file_hex(open_read(path), ascii_upper(sha256_hex("x")))->hex, sha256_hex("hello"));
  EXPECT_EQ(failure_text(hash_file_hex(open_read(path), "abc")), "Neplatný kontrolní součet");
  EXPECT_EQ(failure_text(hash_file_hex(open_read(path), std::string(40, 'g'))), "Neplatný kontrolní součet");
  EXPECT_TRUE(hash_file_hex(open_read(path), sha1_hex("x"), 5));
  EXPECT_EQ(failure_text(hash_file_hex(open_read(path), sha1_hex("x"), 4)), "Soubor překročil limit");
}

TEST(FileMatchesDigest, Table) {
  TempTree tree;
  const auto file = tree.write("f.bin", "content");
  std::filesystem::create_directory(tree.root() / "dir");
  std::filesystem::create_symlink(file, tree.root() / "link");
  struct Case {
    const char* name;
    std::filesystem::path path;
    std::string digest;
    std::optional<std::uint64_t> size;
    bool expected;
  };
  const Case cases[] = {
      {"sha1 without size", file, sha1_hex("content"), std::nullopt, true},
      {"sha256 with size", file, sha256_hex("content"), 7, true},
      {"upper-case digest", file, ascii_upper(sha1_hex("content")), 7, true},
      {"wrong size", file, sha1_hex("content"), 8, false},
      {"wrong digest", file, sha1_hex("other"), std::nullopt, false},
      {"bad digest text", file, "xyz", std::nullopt, false},
      {"missing file", tree.root() / "absent", sha1_hex("content"), std::nullopt, false},
      {"directory", tree.root() / "dir", sha1_hex(""), std::nullopt, false},
      {"symbolic link to a good file", tree.root() / "link", sha1_hex("content"), std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(file_matches_digest(c.path, c.digest, c.size), c.expected) << c.name;
  }
}

TEST(WriteFileAtomic, WritesWholeFileAndLeavesNoTemporary) {
  TempTree tree;
  ASSERT_TRUE(write_file_atomic(tree.root(), "a/b/c.json", std::string_view("{}")));
  EXPECT_EQ(TempTree::read(tree.root() / "a/b/c.json"), "{}");
  ASSERT_TRUE(write_file_atomic(tree.root(), "a/b/c.json", std::string_view("[1]")));
  EXPECT_EQ(TempTree::read(tree.root() / "a/b/c.json"), "[1]");
  EXPECT_EQ(tree.count_with_prefix(tree.root(), ".poltaru-meta-"), 0u);
  EXPECT_EQ(failure_text(write_file_atomic(tree.root(), "../x", std::string_view(""))), "Nepovolená cesta");
}

TEST(WriteFileAtomic, AnExistingTemporaryNameDrawsANewOne) {
  TempTree tree;
  const std::uint64_t stamp = 1234567890;
  const std::string taken = ".poltaru-meta-" + std::to_string(::getpid()) + "-" + std::to_string(stamp);
  tree.write(taken, "someone else's");
  const NanoClock fixed = []() -> std::expected<std::uint64_t, std::string> { return stamp; };
  ASSERT_TRUE(write_file_atomic(tree.root(), "t.json", std::string_view("new"), fixed));
  EXPECT_EQ(TempTree::read(tree.root() / "t.json"), "new");
  EXPECT_EQ(TempTree::read(tree.root() / taken), "someone else's");
}

TEST(WriteFileAtomic, ClockBeforeEpochGivesItsText) {
  TempTree tree;
  const NanoClock broken = []() -> std::expected<std::uint64_t, std::string> {
    return std::unexpected(std::string("clock text"));
  };
  const auto written = write_file_atomic(tree.root(), "t.json", std::string_view("x"), broken);
  EXPECT_EQ(failure_text(written), "clock text");
  EXPECT_FALSE(std::filesystem::exists(tree.root() / "t.json"));
}

TEST(ReadJsonFile, SizeLimitAndErrors) {
  TempTree tree;
  // Exactly 32 MiB of valid JSON: a string padded with spaces.
  std::string exact = "\"a\"" + std::string(max_json_file_bytes - 3, ' ');
  tree.write("exact.json", exact);
  EXPECT_TRUE(read_json_file(tree.root(), "exact.json"));
  exact.push_back(' ');
  tree.write("over.json", exact);
  EXPECT_EQ(failure_text(read_json_file(tree.root(), "over.json")), "Příliš velká metadata: over.json");
  const auto missing = read_json_file(tree.root(), "missing.json");
  EXPECT_TRUE(failure_text(missing).starts_with("missing.json: No such file or directory")) << missing.error();
  tree.write("bad.json", "{\"a\":1,\"a\":2}");
  EXPECT_NE(failure_text(read_json_file(tree.root(), "bad.json")).find(" at line 1 column "), std::string::npos);
  EXPECT_EQ(failure_text(read_json_file(tree.root(), "a//b")), "Nepovolená cesta");
}

TEST(DownloadEntry, ReadersAndTheirSizeTexts) {
  using nlohmann::json;
  struct Case {
    const char* name;
    json entry;
    std::string descriptor_error;  // "" = parses
  };
  const std::string sha = sha1_hex("x");
  const Case cases[] = {
      {"complete", json{{"url", "https://a/b"}, {"sha1", sha}, {"size", 12}}, ""},
      {"no url", json{{"sha1", sha}, {"size", 12}}, "Chybí metadata: url"},
      {"no sha1", json{{"url", "u"}, {"size", 12}}, "Chybí metadata: sha1"},
      {"size as fraction", json::parse(R"({"url":"u","sha1":"s","size":12.0})"), "Download size missing"},
      {"size as text", json{{"url", "u"}, {"sha1", "s"}, {"size", "12"}}, "Download size missing"},
      {"negative size", json{{"url", "u"}, {"sha1", "s"}, {"size", -1}}, "Download size missing"},
      {"no size", json{{"url", "u"}, {"sha1", "s"}}, "Download size missing"},
      {"not an object", json::array(), "Chybí metadata: url"},
  };
  for (const auto& c : cases) {
    const auto item = parse_download_descriptor("p/q", c.entry);
    if (c.descriptor_error.empty()) {
      ASSERT_TRUE(item) << c.name;
      EXPECT_EQ(item->path, "p/q") << c.name;
      EXPECT_EQ(item->size, 12u) << c.name;
    } else {
      EXPECT_EQ(failure_text(item), c.descriptor_error) << c.name;
    }
  }
}

TEST(CheckDownloadEntry, Table) {
  using nlohmann::json;
  TempTree tree;
  tree.write("libs/a.jar", "jar-bytes");
  const std::string sha = sha1_hex("jar-bytes");
  const std::string damaged = "Chybí nebo je poškozený soubor: libs/a.jar. Spusť opravu instalace.";
  struct Case {
    const char* name;
    std::string rel;
    json entry;
    std::string error;  // "" = passes
  };
  const Case cases[] = {
      {"matches", "libs/a.jar", json{{"sha1", sha}, {"size", 9}}, ""},
      {"wrong size", "libs/a.jar", json{{"sha1", sha}, {"size", 10}}, damaged},
      {"wrong digest", "libs/a.jar", json{{"sha1", sha1_hex("x")}, {"size", 9}}, damaged},
      {"no sha1", "libs/a.jar", json{{"size", 9}}, "Chybí metadata: sha1"},
      {"size as text", "libs/a.jar", json{{"sha1", sha}, {"size", "9"}}, "Chybí velikost souboru"},
      {"size as fraction", "libs/a.jar", json::parse(R"({"sha1":"x","size":9.0})"), "Chybí velikost souboru"},
      {"refused path", "libs/../a.jar", json{{"sha1", sha}, {"size", 9}}, "Nepovolená cesta"},
      {"missing", "libs/b.jar", json{{"sha1", sha}, {"size", 9}},
       "Chybí nebo je poškozený soubor: libs/b.jar. Spusť opravu instalace."},
  };
  for (const auto& c : cases) {
    const auto checked = check_download_entry(tree.root(), c.rel, c.entry);
    if (c.error.empty()) {
      ASSERT_TRUE(checked) << c.name;
      EXPECT_EQ(*checked, tree.root() / "libs" / "a.jar") << c.name;
    } else {
      EXPECT_EQ(failure_text(checked), c.error) << c.name;
    }
  }
}

}  // namespace
}  // namespace vesk::install
