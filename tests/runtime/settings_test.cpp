#include "runtime/settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::TempTree;

TEST(LoadRamSetting, Table) {
  struct Case {
    const char* name;
    std::string text;
    std::uint32_t expected;
  };
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const std::string deeper_object = "{\"ramMb\":2048,\"x\":" + std::string(127, '[') + std::string(127, ']') + "}";
  const std::string too_deep_object = "{\"ramMb\":2048,\"x\":" + std::string(128, '[') + std::string(128, ']') + "}";
  const Case cases[] = {
      {"usable 8704 is read unchanged", R"({"ramMb": 8704})", 8704},
      {"below range", R"({"ramMb": 1000})", 4096},
      {"not a multiple of 512", R"({"ramMb": 4000})", 4096},
      {"above range", R"({"ramMb": 32769})", 4096},
      {"above range multiple", R"({"ramMb": 33280})", 4096},
      {"lower bound", R"({"ramMb": 1024})", 1024},
      {"upper bound", R"({"ramMb": 32768})", 32768},
      {"string form", R"({"ramMb": "2048"})", 4096},
      {"fraction", R"({"ramMb": 2048.0})", 4096},
      {"exponent", R"({"ramMb": 2e3})", 4096},
      {"negative", R"({"ramMb": -512})", 4096},
      {"empty object", R"({})", 4096},
      {"other member first", R"({"theme":"dark","ramMb":2048})", 2048},
      {"other members of any type", R"({"a":[1,{"b":null}],"ramMb":2048,"z":true})", 2048},
      {"duplicate member", R"({"ramMb":2048,"ramMb":3072})", 4096},
      {"other letter case", R"({"ramMB":2048})", 4096},
      {"array form", R"([2048])", 2048},
      {"empty array", R"([])", 4096},
      {"array with two values", R"([2048, 1])", 4096},
      {"stray letter after", "{\"ramMb\":2048}x", 4096},
      {"line feed after", "{\"ramMb\":2048}\n", 2048},
      {"whitespace around", " \t\r\n{\"ramMb\":2048} \t\r\n", 2048},
      {"byte-order mark", "\xEF\xBB\xBF{\"ramMb\":2048}", 4096},
      {"out of 32 bits", R"({"ramMb": 4294967808})", 4096},
      {"leading zero", R"({"ramMb": 02048})", 4096},
      {"nesting 127 inside the object is fine", deeper_object, 2048},
      {"nesting past 128 in all", too_deep_object, 4096},
      {"top-level array nesting", deep, 4096},
      {"not JSON", "ramMb=2048", 4096},
  };
  for (const auto& c : cases) {
    TempTree tree;
    tree.write("settings.json", c.text);
    EXPECT_EQ(load_ram_setting(tree.root()), c.expected) << c.name;
  }
}

TEST(LoadRamSetting, MissingFileOrFolderGivesDefault) {
  TempTree tree;
  EXPECT_EQ(load_ram_setting(tree.root()), 4096u);
  EXPECT_EQ(load_ram_setting(tree.root() / "absent"), 4096u);
  std::filesystem::create_directory(tree.root() / "settings.json");
  EXPECT_EQ(load_ram_setting(tree.root()), 4096u);
}

// The JVM test session and the Java probe refuse what saving accepts above 8192.
TEST(TrialRam, Range) {
  for (const std::uint32_t ram : {1024u, 1536u, 4096u, 8192u}) EXPECT_TRUE(is_trial_ram_mb(ram)) << ram;
  for (const std::uint32_t ram : {0u, 512u, 1000u, 4000u, 4095u, 8704u, 32768u})
    EXPECT_FALSE(is_trial_ram_mb(ram)) << ram;
}

TEST(WriteSettingsFile, ExactBytesAndNoTemporaryLeft) {
  TempTree tree;
  const auto root = tree.root() / "nested" / "runtime";
  ASSERT_TRUE(write_settings_file(root, Settings{6144}));
  const std::string text = TempTree::read(root / "settings.json");
  EXPECT_EQ(text, "{\n  \"ramMb\": 6144\n}");
  EXPECT_EQ(text.size(), 19u);
  EXPECT_EQ(load_ram_setting(root), 6144u);
  EXPECT_EQ(tree.count_with_prefix(root, "settings-"), 0u);
  ASSERT_TRUE(write_settings_file(root, Settings{2048}));
  EXPECT_EQ(load_ram_setting(root), 2048u);
}

TEST(WriteSettingsFile, FolderInTheWayFailsAtRenameAndCleansUp) {
  TempTree tree;
  std::filesystem::create_directory(tree.root() / "settings.json");
  std::filesystem::create_directory(tree.root() / "settings.json" / "child");
  const auto written = write_settings_file(tree.root(), Settings{2048});
  ASSERT_FALSE(written);
  EXPECT_NE(written.error().find("(os error "), std::string::npos) << written.error();
  EXPECT_EQ(tree.count_with_prefix(tree.root(), "settings-"), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(tree.root() / "settings.json"));
}

TEST(WriteSettingsFile, TemporaryNamesDifferPerThread) {
  const std::string prefix = "settings-" + std::to_string(::getpid()) + "-ThreadId(";
  std::set<std::string> names;
  names.insert(settings_temp_name());
  EXPECT_EQ(settings_temp_name(), *names.begin());
  std::vector<std::string> others(4);
  std::vector<std::thread> threads;
  for (auto& slot : others) {
    threads.emplace_back([&slot] { slot = settings_temp_name(); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  names.insert(others.begin(), others.end());
  EXPECT_EQ(names.size(), 5u);
  for (const auto& name : names) {
    EXPECT_TRUE(name.starts_with(prefix) && name.ends_with(").tmp")) << name;
  }
}

TEST(WriteSettingsFile, ConcurrentSavesLeaveOneCompleteRecord) {
  TempTree tree;
  std::vector<std::thread> threads;
  for (std::uint32_t i = 0; i < 8; ++i) {
    threads.emplace_back([&tree, i] { (void)write_settings_file(tree.root(), Settings{1024 + 512 * i}); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  const auto value = load_ram_setting(tree.root());
  EXPECT_TRUE(value >= 1024 && value <= 1024 + 512 * 7 && value % 512 == 0);
  EXPECT_EQ(tree.count_with_prefix(tree.root(), "settings-"), 0u);
}

}  // namespace
}  // namespace vesk::runtime
