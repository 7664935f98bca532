#include "install/rules.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace vesk::install {
namespace {

using nlohmann::json;

const platform::GamePlatform& windows = platform::windows_game_platform();
const platform::GamePlatform& linux_host = platform::linux_game_platform();

struct RuleCase {
  const char* name;
  const char* entry;
  std::expected<bool, std::string> expected;
};

// The Windows record's answers.
TEST(RulesAllow, Table) {
  const std::string paren_error = [] {
    try {
      std::regex bad("(");
    } catch (const std::regex_error& error) {
      return std::string(error.what());
    }
    return std::string();
  }();
  const RuleCase cases[] = {
      {"no rules member allows", R"({"name":"x"})", true},
      {"entry not an object allows", R"("text")", true},
      {"empty rules deny", R"({"rules":[]})", false},
      {"rules object fails", R"({"rules":{}})", std::unexpected("Neplatná pravidla")},
      {"single allow", R"({"rules":[{"action":"allow"}]})", true},
      {"single disallow", R"({"rules":[{"action":"disallow"}]})", false},
      {"allow then disallow other os", R"({"rules":[{"action":"allow"},{"action":"disallow","os":{"name":"osx"}}]})",
       true},
      {"last matching wins",
       R"({"rules":[{"action":"allow","os":{"name":"windows"}},{"action":"disallow","os":{"name":"windows"}}]})",
       false},
      {"name compare exact", R"({"rules":[{"action":"allow","os":{"name":"Windows"}}]})", false},
      {"arch x86 not found", R"({"rules":[{"action":"allow","os":{"arch":"x86"}}]})", false},
      {"arch 64 found", R"({"rules":[{"action":"allow","os":{"arch":"64"}}]})", true},
      {"arch amd found", R"({"rules":[{"action":"allow","os":{"arch":"amd"}}]})", true},
      {"arch anchored", R"({"rules":[{"action":"allow","os":{"arch":"^amd64$"}}]})", true},
      {"version 10 matches", R"({"rules":[{"action":"allow","os":{"version":"^10\\."}}]})", true},
      {"version 11 does not", R"({"rules":[{"action":"allow","os":{"version":"^11\\."}}]})", false},
      {"os string sets no condition", R"({"rules":[{"action":"allow","os":"windows"}]})", true},
      {"arch number sets no condition", R"({"rules":[{"action":"allow","os":{"arch":64}}]})", true},
      {"feature true required", R"({"rules":[{"action":"allow","features":{"is_demo_user":true}}]})", false},
      {"feature false required", R"({"rules":[{"action":"allow","features":{"is_demo_user":false}}]})", true},
      {"feature number", R"({"rules":[{"action":"allow","features":{"x":1}}]})", false},
      {"feature string", R"({"rules":[{"action":"allow","features":{"x":"false"}}]})", false},
      {"empty features", R"({"rules":[{"action":"allow","features":{}}]})", true},
      {"features array fails", R"({"rules":[{"action":"allow","features":[]}]})", std::unexpected("Neplatné features")},
      {"features array fails after os mismatch", R"({"rules":[{"action":"allow","os":{"name":"osx"},"features":[]}]})",
       std::unexpected("Neplatné features")},
      {"capital action", R"({"rules":[{"action":"ALLOW"}]})", std::unexpected("Neplatná akce pravidla")},
      {"missing action after a match", R"({"rules":[{"action":"allow"},{"os":{"name":"windows"}}]})",
       std::unexpected("Chybí metadata: action")},
      {"action not a string", R"({"rules":[{"action":1}]})", std::unexpected("Chybí metadata: action")},
      {"rule not an object", R"({"rules":[5]})", std::unexpected("Chybí metadata: action")},
      {"bad arch pattern after name mismatch", R"({"rules":[{"action":"allow","os":{"name":"osx","arch":"("}}]})",
       std::unexpected(paren_error)},
      {"bad version pattern", R"({"rules":[{"action":"allow","os":{"version":"("}}]})", std::unexpected(paren_error)},
  };
  for (const auto& c : cases) {
    const auto result = rules_allow(json::parse(c.entry), windows);
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

// The same rules answered for the Linux record: its name and version, the same processor.
TEST(RulesAllow, LinuxTable) {
  const RuleCase cases[] = {
      {"linux allowed", R"({"rules":[{"action":"allow","os":{"name":"linux"}}]})", true},
      {"windows not", R"({"rules":[{"action":"allow","os":{"name":"windows"}}]})", false},
      {"allow then disallow windows", R"({"rules":[{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}]})",
       true},
      {"allow then disallow linux", R"({"rules":[{"action":"allow"},{"action":"disallow","os":{"name":"linux"}}]})",
       false},
      {"name compare exact", R"({"rules":[{"action":"allow","os":{"name":"Linux"}}]})", false},
      {"windows 10 version", R"({"rules":[{"action":"allow","os":{"version":"^10\\."}}]})", false},
      {"own version", R"({"rules":[{"action":"allow","os":{"version":"^6\\."}}]})", true},
      {"arch 64 found", R"({"rules":[{"action":"allow","os":{"arch":"64"}}]})", true},
      {"arch x86 not found", R"({"rules":[{"action":"allow","os":{"arch":"x86"}}]})", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules_allow(json::parse(c.entry), linux_host), c.expected) << c.name;
  }
}

TEST(ForEachAllowed, VisitsAllowedEntriesInOrderAndStopsAtTheFirstFailure) {
  const auto entries = json::parse(R"([
    {"id":"a"},
    {"id":"denied","rules":[{"action":"disallow"}]},
    {"id":"b","rules":[{"action":"allow","os":{"name":"windows"}}]},
    {"id":"stop"},
    {"id":"bad rules","rules":{}}
  ])");
  std::vector<std::string> seen;
  const auto walked = for_each_allowed(entries.get_ref<const json::array_t&>(), windows,
                                       [&seen](const json& entry) -> std::expected<void, std::string> {
                                         seen.push_back(entry["id"].get<std::string>());
                                         if (seen.back() == "stop") {
                                           return std::unexpected(std::string("stopped"));
                                         }
                                         return {};
                                       });
  ASSERT_FALSE(walked);
  EXPECT_EQ(walked.error(), "stopped");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "stop"}));
  // A malformed rule list ends the walk with its text.
  const auto bad = json::parse(R"([{"id":"a"},{"rules":{}},{"id":"never"}])");
  seen.clear();
  const auto refused = for_each_allowed(bad.get_ref<const json::array_t&>(), windows,
                                        [&seen](const json& entry) -> std::expected<void, std::string> {
                                          seen.push_back(entry.value("id", ""));
                                          return {};
                                        });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Neplatná pravidla");
  EXPECT_EQ(seen, std::vector<std::string>{"a"});
}

TEST(NativeSuffix, Table) {
  struct Case {
    const char* path;
    bool wanted;
  };
  const Case cases[] = {
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-windows-arm64.jar", false},
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-windows-x86.jar", false},
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-windows.jar", true},
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-windows-x86_64.jar", true},
      {"org/lwjgl/lwjgl/3/lwjgl-3-NATIVES-WINDOWS-ARM64.jar", true},
      {"-natives-windows-x86.jar", false},
      {"natives-windows-x86.jar", true},
      {"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_wanted_library(c.path, windows), c.wanted) << c.path;
    EXPECT_EQ(is_skipped_native(c.path, windows), !c.wanted) << c.path;
  }
  EXPECT_TRUE(is_native_archive("org/lwjgl/lwjgl/3/lwjgl-3-natives-windows.jar", windows));
  EXPECT_FALSE(is_native_archive("org/lwjgl/lwjgl/3/lwjgl-3-natives-linux.jar", windows));
}

TEST(NativeSuffix, LinuxTable) {
  struct Case {
    const char* path;
    bool wanted;
    bool native;
  };
  const Case cases[] = {
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-linux-arm64.jar", false, false},
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-linux-arm32.jar", false, false},
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-linux.jar", true, true},
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-linux-x86_64.jar", true, false},
      // Another system's archives are no concern of these suffixes; their rules keep them out.
      {"org/lwjgl/lwjgl/3/lwjgl-3-natives-windows-x86.jar", true, false},
      {"org/lwjgl/lwjgl/3/lwjgl-3-NATIVES-LINUX-ARM64.jar", true, false},
      {"", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_wanted_library(c.path, linux_host), c.wanted) << c.path;
    EXPECT_EQ(is_skipped_native(c.path, linux_host), !c.wanted) << c.path;
    EXPECT_EQ(is_native_archive(c.path, linux_host), c.native) << c.path;
  }
}

}  // namespace
}  // namespace vesk::install
