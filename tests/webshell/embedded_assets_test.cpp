// The compiled-in table of the fixture interface: every file comes back byte-identical,
// lookups find exactly the files there are, and content types follow the extension.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "common/base64.hpp"
#include "common/digest.hpp"
#include "fixture_interface.hpp"
#include "webshell/content_type.hpp"
#include "webshell/embedded_assets.hpp"

namespace vesk::webshell {
namespace {

namespace fs = std::filesystem;

Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(EmbeddedAssets, EveryFileOfTheFolderDecompressesByteIdentical) {
  const AssetTable& table = testing::fixture_interface();
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(VESK_FIXTURE_DIST_DIR)) {
    if (!entry.is_regular_file()) continue;
    std::string path = "/" + fs::relative(entry.path(), VESK_FIXTURE_DIST_DIR).generic_string();
    on_disk.insert(path);
    SCOPED_TRACE(path);
    const EmbeddedAsset* asset = table.find(path);
    ASSERT_NE(asset, nullptr);
    auto bytes = decompress(*asset);
    ASSERT_TRUE(bytes) << bytes.error();
    EXPECT_EQ(*bytes, read_file(entry.path()));
  }
  std::set<std::string> embedded;
  for (const EmbeddedAsset& asset : table.entries()) embedded.insert(std::string(asset.path));
  EXPECT_EQ(embedded, on_disk);
}

TEST(EmbeddedAssets, LookupFindsOnlyExactPaths) {
  const AssetTable& table = testing::fixture_interface();
  for (const char* missing : {"", "/", "index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "/assets", "/assets/",
                              "/missing.js", "/assets/../index.html"})
    EXPECT_EQ(table.find(missing), nullptr) << missing;
  ASSERT_NE(table.find("/index.html"), nullptr);
  EXPECT_EQ(table.find("/index.html")->path, "/index.html");
}

TEST(EmbeddedAssets, ACorruptOrTruncatedStreamIsAnErrorNotPartialBytes) {
  const EmbeddedAsset* index = testing::fixture_interface().find("/assets/fixture.js");
  ASSERT_NE(index, nullptr);
  Bytes truncated(index->compressed.begin(), index->compressed.end() - 3);
  auto cut = decompress(EmbeddedAsset{"/cut.js", truncated});
  ASSERT_FALSE(cut);
  EXPECT_NE(cut.error().find("/cut.js"), std::string::npos) << cut.error();
  Bytes garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x11};
  EXPECT_FALSE(decompress(EmbeddedAsset{"/garbage", garbage}));
  Bytes trailing(index->compressed.begin(), index->compressed.end());
  trailing.push_back(0);
  EXPECT_FALSE(decompress(EmbeddedAsset{"/trailing", trailing}));
}

TEST(EmbeddedAssets, EveryScriptHasItsHashSource) {
  const AssetTable& table = testing::fixture_interface();
  std::vector<std::string> expected;
  for (const EmbeddedAsset& asset : table.entries()) {
    if (!asset.path.ends_with(".js")) continue;
    auto bytes = decompress(asset);
    ASSERT_TRUE(bytes) << bytes.error();
    auto hex = digest_hex(DigestKind::sha256, *bytes);
    ASSERT_TRUE(hex);
    Bytes raw;
    for (std::size_t i = 0; i < hex->size(); i += 2)
      raw.push_back(static_cast<std::uint8_t>(std::stoi(hex->substr(i, 2), nullptr, 16)));
    expected.push_back("'sha256-" + base64_encode(raw) + "'");
  }
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> listed(table.script_hashes().begin(), table.script_hashes().end());
  EXPECT_EQ(listed, expected);
  for (const std::string& hash : listed) EXPECT_EQ(hash.size(), 53u) << hash;
}

TEST(ContentType, FollowsTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  };
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-D81ocPyg.js", "text/javascript; charset=utf-8"},
      {"/assets/index-Dv8T372E.css", "text/css; charset=utf-8"},
      {"/wendrel-icon.png", "image/png"},
      {"/favicon.svg", "image/svg+xml"},
      {"/a/photo.JPG", "image/jpeg"},
      {"/data.json", "application/json"},
      {"/font.woff2", "font/woff2"},
      {"/module.wasm", "application/wasm"},
      {"/assets/blob.bin", "application/octet-stream"},
      {"/no-extension", "application/octet-stream"},
      {"/trick.png.exe", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace vesk::webshell
