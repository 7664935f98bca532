#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "install/installed_pack.hpp"
#include "install/pack_receipt.hpp"
#include "install/pack_verification.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using vesk::testing::TempTree;

std::string sha256_of(std::string_view bytes) { return *digest_hex(DigestKind::sha256, bytes); }
std::string sha512_of(std::string_view bytes) { return *digest_hex(DigestKind::sha512, bytes); }

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'f') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return text;
}

const std::string blocked_sha = sha256_of("blocked");
const std::array<std::string_view, 1> blocked_list = {blocked_sha};
const PackPolicy policy{"cdn.example", {}, blocked_list};

ModEntry entry_for(std::string name, std::string_view bytes) {
  const std::string url = "https://cdn.example/data/AAAA1111/versions/BBBB2222/" + name;
  return ModEntry{std::move(name), url, std::nullopt, sha256_of(bytes), bytes.size()};
}

ModManifest managed_pack(std::vector<ModEntry> files) {
  return ModManifest{"1.0.4", "26.3", "0.20.1", false, std::move(files)};
}

TEST(VerifyModFile, Cases) {
  TempTree tree;
  const std::string bytes = "jar bytes";
  const auto file = tree.write("mods/a.jar", bytes);
  fs::create_directories(tree.root() / "mods/dir.jar");
  fs::create_symlink(file, tree.root() / "mods/link.jar");
  const ModEntry by256{"a.jar", "u", std::nullopt, sha256_of(bytes), bytes.size()};
  const ModEntry by512{"a.jar", "u", sha512_of(bytes), std::nullopt, bytes.size()};
  struct Case {
    const char* name;
    fs::path path;
    ModEntry entry;
    bool intact;
  };
  const auto with = [](ModEntry e, auto change) {
    change(e);
    return e;
  };
  const Case cases[] = {
      {"sha256", file, by256, true},
      {"sha256 in upper case", file, with(by256, [](auto& e) { e.sha256 = upper(*e.sha256); }), true},
      {"sha256 of other bytes", file, with(by256, [](auto& e) { e.sha256 = sha256_of("other"); }), false},
      {"size differs", file, with(by256, [](auto& e) { e.size += 1; }), false},
      {"sha512", file, by512, true},
      {"sha512 in upper case", file, with(by512, [](auto& e) { e.sha512 = upper(*e.sha512); }), true},
      {"sha512 of other bytes", file, with(by512, [](auto& e) { e.sha512 = sha512_of("other"); }), false},
      {"sha512 size differs", file, with(by512, [](auto& e) { e.size -= 1; }), false},
      {"both: only sha256 counts", file, with(by256, [](auto& e) { e.sha512 = sha512_of("other"); }), true},
      {"both: a wrong sha256 fails", file, with(by512, [](auto& e) { e.sha256 = sha256_of("other"); }), false},
      {"neither digest", file, with(by256, [](auto& e) { e.sha256.reset(); }), false},
      {"missing", tree.root() / "mods/none.jar", by256, false},
      {"folder", tree.root() / "mods/dir.jar", with(by256, [](auto& e) { e.size = 4096; }), false},
      {"symbolic link to the right file", tree.root() / "mods/link.jar", by256, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verify_mod_file(c.path, c.entry), c.intact) << c.name;
  }
}

TEST(VerifyModFile, Sha512ReadStopsAtTheLimit) {
  // A file that yields more than its declared size shows it with the one extra byte.
  TempTree tree;
  const auto file = tree.write("big.jar", "0123456789");
  const auto hash = hash_file_sha512_bounded(FileHandle(::open(file.c_str(), O_RDONLY | O_CLOEXEC)), 7);
  ASSERT_TRUE(hash) << hash.error();
  EXPECT_EQ(hash->bytes, 7u);
  EXPECT_EQ(hash->hex, sha512_of("0123456"));
}

TEST(VerifyPackFiles, StatesAndExtras) {
  TempTree tree;
  const fs::path mods = tree.root() / "game/mods";
  const ModEntry good = entry_for("good.jar", "good");
  const ModEntry corrupt = entry_for("corrupt.jar", "corrupt");
  const ModEntry missing = entry_for("missing.jar", "missing");
  const ModEntry folder = entry_for("folder.jar", "folder");
  const ModEntry link = entry_for("link.jar", "good");
  const ModEntry cased = entry_for("a.jar", "a");
  tree.write("game/mods/good.jar", "good");
  tree.write("game/mods/corrupt.jar", "CORRUPT");
  fs::create_directories(mods / "folder.jar");
  fs::create_symlink(mods / "good.jar", mods / "link.jar");
  tree.write("game/mods/A.jar", "a");
  tree.write("game/mods/.poltaru-receipt.json", "{}");
  tree.write("game/mods/zz-stray.txt", "");
  fs::create_directories(mods / "b-folder");
  tree.write(std::string("game/mods/bad-\xff.jar"), "");

  const std::vector<ModEntry> files = {good, corrupt, missing, folder, link, cased};
  const auto result = verify_pack_files(mods, files);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->states, (std::vector<std::string>{"verified", "corrupt", "missing", "blocked", "blocked",
                                                      fs::exists(mods / "a.jar") ? "verified" : "missing"}));
  EXPECT_EQ(result->extras, (std::vector<std::string>{"A.jar", "b-folder", "bad-\xef\xbf\xbd.jar", "zz-stray.txt"}));
  EXPECT_FALSE(result->all_verified);

  const auto only_good = verify_pack_files(mods, std::vector<ModEntry>{good});
  ASSERT_TRUE(only_good);
  EXPECT_FALSE(only_good->all_verified) << "the other names are extras";
}

TEST(VerifyPackFiles, AllVerified) {
  TempTree tree;
  const fs::path mods = tree.root() / "mods";
  EXPECT_TRUE(verify_pack_files(mods, {})->all_verified) << "empty manifest over a missing folder";
  fs::create_directories(mods);
  EXPECT_TRUE(verify_pack_files(mods, {})->all_verified) << "empty manifest over an empty folder";
  const ModEntry good = entry_for("good.jar", "good");
  tree.write("mods/good.jar", "good");
  tree.write("mods/.poltaru-receipt.json", "{}");
  const auto result = verify_pack_files(mods, std::vector<ModEntry>{good});
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->all_verified) << "the receipt is never an extra";
  EXPECT_TRUE(result->extras.empty());
  tree.write("mods/.Poltaru-receipt.json", "{}");
  EXPECT_FALSE(verify_pack_files(mods, std::vector<ModEntry>{good})->all_verified) << "the receipt name is exact";
}

TEST(VerifyPackFiles, Failures) {
  TempTree tree;
  // A file where the folder should be: every entry is missing, and the listing fails.
  const auto not_a_folder = tree.write("mods", "plain file");
  const auto listing = verify_pack_files(not_a_folder, std::vector<ModEntry>{entry_for("a.jar", "a")});
  ASSERT_FALSE(listing);
  EXPECT_EQ(listing.error(), "Not a directory (os error 20)");
  // An error other than "not found" on a manifest file fails the call.
  fs::create_directories(tree.root() / "real");
  const auto too_long = verify_pack_files(tree.root() / "real",
                                          std::vector<ModEntry>{entry_for(std::string(300, 'a') + ".jar", "a")});
  ASSERT_FALSE(too_long);
  EXPECT_EQ(too_long.error(), "File name too long (os error 36)");
}

std::string receipt_text(const ModManifest& manifest) { return write_mod_manifest(manifest); }

TEST(PackReceipt, Locations) {
  const ModManifest pack = managed_pack({entry_for("good.jar", "good")});
  ModManifest legacy_pack = pack;
  legacy_pack.version = "1.0.3";
  struct Case {
    const char* name;
    std::string current;  // empty: not written
    std::string legacy;
    std::optional<ModManifest> expected;
  };
  const Case cases[] = {
      {"current", receipt_text(pack), "", pack},
      {"legacy only", "", receipt_text(legacy_pack), legacy_pack},
      {"both: only the current one counts", receipt_text(pack), receipt_text(legacy_pack), pack},
      {"both with the current one invalid", "{", receipt_text(legacy_pack), std::nullopt},
      {"none", "", "", std::nullopt},
      {"malformed", "not json", "", std::nullopt},
      {"breaks the rules", receipt_text(managed_pack({})), "", std::nullopt},
      {"blocked digest", receipt_text(managed_pack({[] {
         auto e = entry_for("good.jar", "good");
         e.sha256 = blocked_sha;
         return e;
       }()})),
       "", std::nullopt},
  };
  for (const auto& c : cases) {
    TempTree tree;
    if (!c.current.empty()) {
      tree.write("game/mods/.poltaru-receipt.json", c.current);
    }
    if (!c.legacy.empty()) {
      tree.write("installed-client-pack.json", c.legacy);
    }
    EXPECT_EQ(load_pack_receipt(tree.root(), false, policy), c.expected) << c.name;
  }
}

TEST(PackReceipt, SizeLimitAndKinds) {
  const ModManifest pack = managed_pack({entry_for("good.jar", "good")});
  const std::string text = receipt_text(pack);
  {
    TempTree tree;
    tree.write("game/mods/.poltaru-receipt.json", text + std::string(262144 - text.size(), ' '));
    EXPECT_EQ(load_pack_receipt(tree.root(), false, policy), pack) << "exactly 262144 bytes";
  }
  {
    TempTree tree;
    tree.write("game/mods/.poltaru-receipt.json", text + std::string(262145 - text.size(), ' '));
    EXPECT_FALSE(load_pack_receipt(tree.root(), false, policy)) << "262145 bytes";
  }
  {
    TempTree tree;
    fs::create_directories(tree.root() / "game/mods/.poltaru-receipt.json");
    EXPECT_FALSE(load_pack_receipt(tree.root(), false, policy)) << "a folder";
  }
  {
    TempTree tree;
    const auto target = tree.write("elsewhere.json", text);
    fs::create_directories(tree.root() / "game/mods");
    fs::create_symlink(target, tree.root() / "game/mods/.poltaru-receipt.json");
    EXPECT_FALSE(load_pack_receipt(tree.root(), false, policy)) << "a symbolic link";
  }
  {
    TempTree tree;
    fs::create_directories(tree.root() / "game/mods");
    ASSERT_EQ(::mkfifo((tree.root() / "game/mods/.poltaru-receipt.json").c_str(), 0600), 0);
    EXPECT_FALSE(load_pack_receipt(tree.root(), false, policy)) << "a pipe is not read";
  }
  {
    TempTree tree;
    const ModManifest vanilla{"", "26.3", "", false, {}};
    tree.write("game/mods/.poltaru-receipt.json", receipt_text(vanilla));
    EXPECT_EQ(load_pack_receipt(tree.root(), true, policy), vanilla) << "server rules";
    EXPECT_FALSE(load_pack_receipt(tree.root(), false, policy)) << "managed rules refuse a vanilla pack";
  }
}

// A test release below a pack root, with a verified managed pack and its receipt.
void write_test_release(const TempTree& tree, std::string_view version = test_release_id) {
  tree.write("installed-release.json", std::string(R"({"version":")") + std::string(version) + R"(","other":1})");
  tree.write("game/versions/1.21.1/1.21.1.jar", "client");
  tree.write("java/temurin-21/Contents/Home/bin/java", "#!/bin/sh\n");
}

void write_pack(const TempTree& tree) {
  tree.write("game/mods/good.jar", "good");
  tree.write("game/mods/.poltaru-receipt.json", receipt_text(managed_pack({entry_for("good.jar", "good")})));
}

TEST(InstalledPackVersion, Cases) {
  const std::string release(test_release_id);
  struct Case {
    const char* name;
    std::function<void(const TempTree&)> setup;
    std::optional<std::string> test_release;
    std::optional<std::string> version;
  };
  const Case cases[] = {
      {"release and verified pack",
       [](const TempTree& t) {
         write_test_release(t);
         write_pack(t);
       },
       release, "1.0.4"},
      {"no release profile", [](const TempTree& t) { write_pack(t); }, std::nullopt, std::nullopt},
      {"other release id",
       [](const TempTree& t) {
         write_test_release(t, "test-1.21.1");
         write_pack(t);
       },
       std::nullopt, std::nullopt},
      {"client jar missing",
       [](const TempTree& t) {
         write_test_release(t);
         fs::remove(t.root() / "game/versions/1.21.1/1.21.1.jar");
       },
       std::nullopt, std::nullopt},
      {"java is a folder",
       [](const TempTree& t) {
         write_test_release(t);
         fs::remove(t.root() / "java/temurin-21/Contents/Home/bin/java");
         fs::create_directories(t.root() / "java/temurin-21/Contents/Home/bin/java");
       },
       std::nullopt, std::nullopt},
      {"profile not an object",
       [](const TempTree& t) {
         write_test_release(t);
         t.write("installed-release.json", "[]");
       },
       std::nullopt, std::nullopt},
      {"release without receipt", [](const TempTree& t) { write_test_release(t); }, release, release},
      {"corrupt mod",
       [](const TempTree& t) {
         write_test_release(t);
         write_pack(t);
         t.write("game/mods/good.jar", "GOOD");
       },
       release, release},
      {"stray file",
       [](const TempTree& t) {
         write_test_release(t);
         write_pack(t);
         t.write("game/mods/stray.jar", "");
       },
       release, release},
  };
  for (const auto& c : cases) {
    TempTree tree;
    c.setup(tree);
    EXPECT_EQ(installed_test_release(tree.root()), c.test_release) << c.name;
    EXPECT_EQ(installed_pack_version(tree.root(), policy), c.version) << c.name;
  }
}

}  // namespace
}  // namespace vesk::install
