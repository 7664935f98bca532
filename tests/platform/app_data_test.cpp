#include "platform/app_data.hpp"

#include <map>

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

struct Case {
  const char* name;
  std::map<std::string, std::string> env;
  std::expected<std::filesystem::path, std::string> expected;
};

TEST(RoamingDataDir, FollowsTheBaseDirectoryRules) {
  const std::vector<Case> cases = {
      {"xdg data home wins", {{"XDG_DATA_HOME", "/data/xdg"}, {"HOME", "/home/p"}}, std::filesystem::path("/data/xdg")},
      {"relative xdg is ignored",
       {{"XDG_DATA_HOME", "rel/xdg"}, {"HOME", "/home/p"}},
       std::filesystem::path("/home/p/.local/share")},
      {"empty xdg is ignored",
       {{"XDG_DATA_HOME", ""}, {"HOME", "/home/p"}},
       std::filesystem::path("/home/p/.local/share")},
      {"home only", {{"HOME", "/home/p"}}, std::filesystem::path("/home/p/.local/share")},
      {"nothing set", {}, std::unexpected(std::string("unknown path"))},
      {"relative home", {{"HOME", "home/p"}}, std::unexpected(std::string("unknown path"))},
  };
  for (const auto& c : cases) {
    const EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
      auto found = c.env.find(std::string(name));
      if (found == c.env.end()) return std::nullopt;
      return found->second;
    };
    EXPECT_EQ(roaming_data_dir(env), c.expected) << c.name;
  }
}

TEST(AppDataDir, AppendsTheIdentifier) {
  const EnvLookup env = [](std::string_view name) -> std::optional<std::string> {
    if (name == "HOME") return "/home/p";
    return std::nullopt;
  };
  EXPECT_EQ(app_data_dir("net.example.app", env), std::filesystem::path("/home/p/.local/share/net.example.app"));
  const EnvLookup empty = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
  EXPECT_EQ(app_data_dir("net.example.app", empty), std::unexpected(std::string("unknown path")));
}

}  // namespace
}  // namespace vesk::platform
