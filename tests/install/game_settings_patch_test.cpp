#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "install/options_patch.hpp"
#include "install/worldweaver_patch.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using vesk::testing::TempTree;

// The file's inode: a whole-file write renames a new one into place.
std::optional<ino_t> stamp(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_ino;
}

TEST(OptionsPatch, SwitchesOffOnlyTheOnboardingLine) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file
    std::string after;
    bool written;
  };
  const Case cases[] = {
      {"missing file", std::nullopt, "onboardAccessibility:false\n", true},
      {"CRLF lines", "fov:0.0\r\nonboardAccessibility:true\r\nlang:cs_cz\r\n",
       "fov:0.0\r\nonboardAccessibility:false\r\nlang:cs_cz\r\n", true},
      {"LF lines", "onboardAccessibility:true\nlang:cs_cz\n", "onboardAccessibility:false\nlang:cs_cz\n", true},
      {"last line without a line end", "lang:cs_cz\nonboardAccessibility:true",
       "lang:cs_cz\nonboardAccessibility:false", true},
      {"already off", "onboardAccessibility:false\n", "onboardAccessibility:false\n", false},
      {"no such line", "lang:cs_cz\n", "lang:cs_cz\n", false},
      {"other spacing is kept", "onboardAccessibility: true\n onboardAccessibility:true\nonboardAccessibility:true \n",
       "onboardAccessibility: true\n onboardAccessibility:true\nonboardAccessibility:true \n", false},
      {"empty file", "", "", false},
  };
  for (const auto& c : cases) {
    TempTree tree;
    const auto path = tree.root() / "options.txt";
    if (c.before) TempTree::write_at(path, *c.before);
    const auto before = stamp(path);
    const auto patched = patch_options_txt(tree.root());
    ASSERT_TRUE(patched) << c.name << ": " << patched.error();
    EXPECT_EQ(TempTree::read(path), c.after) << c.name;
    EXPECT_EQ(stamp(path) != before, c.written) << c.name;
  }
}

TEST(OptionsPatch, TextThatIsNotUtf8IsAnError) {
  TempTree tree;
  TempTree::write_at(tree.root() / "options.txt", "onboardAccessibility:true\n\xff\n");
  const auto patched = patch_options_txt(tree.root());
  ASSERT_FALSE(patched);
  EXPECT_EQ(patched.error(), "stream did not contain valid UTF-8");
}

TEST(WorldWeaverPatch, RecordsTheWelcomeScreenAndSwitchesOffTheUpdateCheck) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;  // the file afterwards
    std::string error;  // empty: success
  };
  const Case cases[] = {
      {"missing file", std::nullopt,
       "{\n  \"general\": {\n    \"check_for_new_versions\": false\n  },\n  \"internal\": {\n"
       "    \"did_present_welcome_screen\": true\n  }\n}",
       ""},
      {"already shown",
       "{\"internal\":{\"did_present_welcome_screen\":true},\"general\":{\"check_for_new_versions\":true}}",
       "{\"internal\":{\"did_present_welcome_screen\":true},\"general\":{\"check_for_new_versions\":true}}", ""},
      {"other members survive, keys sorted",
       "{\"zeta\": [1, 2],\n\"internal\": {\"did_present_welcome_screen\": false, \"b\": 1},\"alpha\": \"x\"}",
       "{\n  \"alpha\": \"x\",\n  \"general\": {\n    \"check_for_new_versions\": false\n  },\n  \"internal\": {\n"
       "    \"b\": 1,\n    \"did_present_welcome_screen\": true\n  },\n  \"zeta\": [\n    1,\n    2\n  ]\n}",
       ""},
      {"numbers in the system's own form, empty containers kept",
       "{\"big\":1e300,\"small\":1.5e-7,\"whole\":25.0,\"int\":-3,\"e\":{},\"a\":[],\"s\":\"\\u0001\\\"\"}",
       "{\n  \"a\": [],\n  \"big\": 1e300,\n  \"e\": {},\n  \"general\": {\n    \"check_for_new_versions\": false\n  "
       "},\n"
       "  \"int\": -3,\n  \"internal\": {\n    \"did_present_welcome_screen\": true\n  },\n  \"s\": \"\\u0001\\\"\",\n"
       "  \"small\": 1.5e-7,\n  \"whole\": 25.0\n}",
       ""},
      {"array document", "[1]", "[1]", "Invalid WorldWeaver client config"},
      {"internal is a string", "{\"internal\":\"x\"}", "{\"internal\":\"x\"}",
       "Invalid WorldWeaver client config section"},
      {"general is a string", "{\"general\":\"x\"}", "{\"general\":\"x\"}",
       "Invalid WorldWeaver client config section"},
      {"general is null", "{\"general\":null}", "{\"general\":null}", "Invalid WorldWeaver client config section"},
      {"not JSON", "{\"internal\":", "{\"internal\":", "EOF while parsing a value at line 1 column 12"},
  };
  for (const auto& c : cases) {
    TempTree tree;
    const auto path = tree.root() / "config/wover/client.json";
    if (c.before) TempTree::write_at(path, *c.before);
    const auto patched = patch_worldweaver_config(tree.root());
    if (c.error.empty()) {
      ASSERT_TRUE(patched) << c.name << ": " << patched.error();
    } else {
      ASSERT_FALSE(patched) << c.name;
      EXPECT_EQ(patched.error(), c.error) << c.name;
    }
    EXPECT_EQ(TempTree::read(path), c.after) << c.name;
  }
}

}  // namespace
}  // namespace vesk::install
