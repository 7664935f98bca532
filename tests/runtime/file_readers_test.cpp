// Every reader of the program's own files, with a named pipe, a folder, a link, /dev/zero
// through a link and an over-cap file in its file's place: each answers at once, with its
// own answer for that case (a default, none, or its error text).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <string>

#include "install/blocked_content.hpp"
#include "install/file_digest.hpp"
#include "install/installed_pack.hpp"
#include "install/metadata_files.hpp"
#include "install/mod_files.hpp"
#include "install/options_patch.hpp"
#include "install/pack_receipt.hpp"
#include "install/pack_verification.hpp"
#include "install/worldweaver_patch.hpp"
#include "runtime/settings.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::TempTree;

enum class Place { fifo, folder, link, dev_zero_link, over_cap };

const char* place_name(Place place) {
  switch (place) {
    case Place::fifo: return "a named pipe";
    case Place::folder: return "a folder";
    case Place::link: return "a link to a good file";
    case Place::dev_zero_link: return "/dev/zero through a link";
    case Place::over_cap: return "a file past the cap";
  }
  return "?";
}

std::string text_of(const std::expected<void, std::string>& result) { return result ? "ok" : result.error(); }

struct Reader {
  const char* name;
  const char* rel;           // the file's place below the test root
  std::string good_content;  // what the link points at
  std::uint64_t over_cap;    // a size past this reader's cap
  std::function<std::string(const std::filesystem::path& root)> call;
  std::map<Place, std::string> answers;  // "{root}" stands for the test root
};

const std::string symlink_text = "Symbolický odkaz v instalační cestě";

std::vector<Reader> readers() {
  const std::string not_regular = "Not a regular file";
  const std::string loop_text = "Too many levels of symbolic links (os error 40)";  // a refused link
  const std::string json_rel = "versions/p/p.json";
  return {
      {"settings",
       "settings.json",
       R"({"ramMb":2048})",
       max_settings_file_bytes + 1,
       [](const auto& root) { return std::to_string(load_ram_setting(root)); },
       {{Place::fifo, "4096"},
        {Place::folder, "4096"},
        {Place::link, "2048"},  // a plain join: links are followed
        {Place::dev_zero_link, "4096"},
        {Place::over_cap, "4096"}}},
      {"stored metadata (read_json_file)",
       "versions/p/p.json",
       "{}",
       install::max_json_file_bytes + 1,
       [json_rel](const auto& root) {
         const auto value = install::read_json_file(root, json_rel);
         return value ? value->dump() : value.error();
       },
       {{Place::fifo, json_rel + ": " + not_regular},
        {Place::folder, json_rel + ": " + not_regular},
        {Place::link, symlink_text},
        {Place::dev_zero_link, symlink_text},
        {Place::over_cap, "Příliš velká metadata: " + json_rel}}},
      {"installed-release.json",
       "installed-release.json",
       R"({"version":"test-1.21.1-fabric-0.16.14"})",
       install::max_json_file_bytes + 1,
       [](const auto& root) { return install::installed_test_release(root).value_or("none"); },
       {{Place::fifo, "none"},
        {Place::folder, "none"},
        {Place::link, "none"},
        {Place::dev_zero_link, "none"},
        {Place::over_cap, "none"}}},
      {"options.txt",
       "options.txt",
       "onboardAccessibility:true\n",
       install::max_options_txt_bytes + 1,
       [](const auto& root) { return text_of(install::patch_options_txt(root)); },
       {{Place::fifo, not_regular},
        {Place::folder, not_regular},
        {Place::link, symlink_text},
        {Place::dev_zero_link, symlink_text},
        {Place::over_cap, std::string(install::options_txt_too_large_text)}}},
      {"config/wover/client.json",
       "config/wover/client.json",
       "{}",
       install::max_worldweaver_config_bytes + 1,
       [](const auto& root) { return text_of(install::patch_worldweaver_config(root)); },
       {{Place::fifo, not_regular},
        {Place::folder, not_regular},
        {Place::link, symlink_text},
        {Place::dev_zero_link, symlink_text},
        {Place::over_cap, std::string(install::worldweaver_config_too_large_text)}}},
      {"pack receipt",
       "game/mods/.poltaru-receipt.json",
       "{}",
       install::max_receipt_bytes + 1,
       [](const auto& root) { return install::load_pack_receipt(root, false) ? "a receipt" : "none"; },
       {{Place::fifo, "none"},
        {Place::folder, "none"},
        {Place::link, "none"},
        {Place::dev_zero_link, "none"},
        {Place::over_cap, "none"}}},
      {"blocked content check",
       "cached.jar",
       "jar bytes",
       install::max_file_bytes + 1,
       [](const auto& root) {
         const std::string_view none[] = {std::string_view("0")};
         return text_of(install::check_blocked_content(root / "cached.jar", none));
       },
       {{Place::fifo, not_regular},
        {Place::folder, not_regular},
        {Place::link, "ok"},  // the blocked list looks at content wherever it lies
        {Place::dev_zero_link, not_regular},
        {Place::over_cap, std::string(install::file_over_limit_text)}}},
      {"cached mod copy",
       "cached.jar",
       "jar bytes",
       install::max_file_bytes + 1,
       [](const auto& root) { return text_of(install::copy_mod_file(root / "cached.jar", root / "copy.jar")); },
       {{Place::fifo, "Uložení modu {root}/copy.jar · " + not_regular},
        {Place::folder, "Uložení modu {root}/copy.jar · " + not_regular},
        {Place::link, "Uložení modu {root}/copy.jar · " + loop_text},
        {Place::dev_zero_link, "Uložení modu {root}/copy.jar · " + loop_text},
        {Place::over_cap, "Uložení modu {root}/copy.jar · " + std::string(install::file_over_limit_text)}}},
      {"mod file check",
       "cached.jar",
       "jar bytes",
       install::max_file_bytes + 1,
       [](const auto& root) {
         const install::ModEntry entry{
             .filename = "cached.jar", .url = "/m", .sha512 = {}, .sha256 = std::string(64, '0'), .size = 9};
         return install::verify_mod_file(root / "cached.jar", entry) ? "verified" : "not verified";
       },
       {{Place::fifo, "not verified"},
        {Place::folder, "not verified"},
        {Place::link, "not verified"},
        {Place::dev_zero_link, "not verified"},
        {Place::over_cap, "not verified"}}},
      {"file digest check",
       "cached.jar",
       "jar bytes",
       install::max_file_bytes + 1,
       [](const auto& root) {
         return install::file_matches_digest(root / "cached.jar", std::string(64, '0'), std::nullopt) ? "matches"
                                                                                                      : "no match";
       },
       {{Place::fifo, "no match"},
        {Place::folder, "no match"},
        {Place::link, "no match"},
        {Place::dev_zero_link, "no match"},
        {Place::over_cap, "no match"}}},
  };
}

void put(const std::filesystem::path& file, Place place, const Reader& reader) {
  std::filesystem::create_directories(file.parent_path());
  switch (place) {
    case Place::fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
    case Place::folder: std::filesystem::create_directory(file); break;
    case Place::link: {
      const auto target = file.parent_path() / "good-target";
      TempTree::write_at(target, reader.good_content);
      std::filesystem::create_symlink(target, file);
      break;
    }
    case Place::dev_zero_link: std::filesystem::create_symlink("/dev/zero", file); break;
    case Place::over_cap:
      if (reader.over_cap <= (8u << 20)) {
        // Good content padded with whitespace: only the size is wrong.
        TempTree::write_at(file, reader.good_content + std::string(reader.over_cap - reader.good_content.size(), ' '));
      } else {
        // Sparse: the size is past the cap without writing the bytes.
        TempTree::write_at(file, reader.good_content);
        ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(reader.over_cap)), 0);
      }
      break;
  }
}

std::string with_root(std::string text, const std::filesystem::path& root) {
  const auto at = text.find("{root}");
  if (at != std::string::npos) text.replace(at, 6, root.string());
  return text;
}

TEST(FileReaders, EachAnswersAtOnceForWhatStandsInItsFilesPlace) {
  for (const Reader& reader : readers()) {
    for (const auto& [place, expected] : reader.answers) {
      TempTree tree;
      const auto root = tree.root();
      // The test release's other files, so that only the profile decides.
      tree.write("game/versions/1.21.1/1.21.1.jar", "jar");
      tree.write("java/temurin-21/Contents/Home/bin/java", "java");
      put(root / reader.rel, place, reader);
      const std::string name = std::string(reader.name) + ", " + place_name(place);
      auto answer = std::async(std::launch::async, [&] { return reader.call(root); });
      if (answer.wait_for(std::chrono::seconds(1)) != std::future_status::ready) {
        ADD_FAILURE() << name << ": no answer within a second";
        // Let a reader stuck on the pipe go, so the test itself ends.
        const int fd = ::open((root / reader.rel).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) ::close(fd);
      }
      EXPECT_EQ(answer.get(), with_root(expected, root)) << name;
    }
  }
}

TEST(FileReaders, AGoodFileInEachPlaceStillReads) {
  TempTree tree;
  tree.write("settings.json", R"({"ramMb":2048})");
  EXPECT_EQ(load_ram_setting(tree.root()), 2048u);
  tree.write("options.txt", "onboardAccessibility:true\n");
  ASSERT_TRUE(install::patch_options_txt(tree.root()));
  EXPECT_EQ(TempTree::read(tree.root() / "options.txt"), "onboardAccessibility:false\n");
  tree.write("config/wover/client.json", "{}");
  ASSERT_TRUE(install::patch_worldweaver_config(tree.root()));
  tree.write("cached.jar", "jar bytes");
  EXPECT_TRUE(install::check_blocked_content(tree.root() / "cached.jar", {}));
  ASSERT_TRUE(install::copy_mod_file(tree.root() / "cached.jar", tree.root() / "copy.jar"));
  EXPECT_EQ(TempTree::read(tree.root() / "copy.jar"), "jar bytes");
}

}  // namespace
}  // namespace vesk::runtime
