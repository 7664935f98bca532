#include "runtime/game_process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/child_helpers.hpp"
#include "runtime/fake_env.hpp"
#include "runtime/launch_arguments.hpp"
#include "runtime/launch_plan_fixture.hpp"
#include "support/proc_file.hpp"
#include "support/temp_tree.hpp"

namespace vesk::runtime {
namespace {

using vesk::testing::sample_credentials;
using vesk::testing::sample_launch_plan;
using vesk::testing::TempTree;
using vesk::testing::wait_until;

std::string unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

class GameProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(vesk::testing::sigpipe_ignored);
    std::filesystem::create_directories(game_dir);
  }

  GameLaunch prepare(const std::filesystem::path& java = VESK_FAKE_JAVA) {
    auto launch = prepare_game_launch(root, sample_launch_plan(java, game_dir), sample_credentials(),
                                      "srv.example:25565");
    EXPECT_TRUE(launch.has_value()) << (launch ? "" : launch.error());
    return std::move(*launch);
  }

  nlohmann::json wait_for_record() {
    const auto file = game_dir / "fake-java-record.json";
    EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(file); }));
    return nlohmann::json::parse(TempTree::read(file));
  }

  TempTree tree;
  std::filesystem::path root = tree.root() / "poltaru-runtime";
  std::filesystem::path game_dir = tree.root() / "game";
};

TEST_F(GameProcessTest, StartsJavaWithTheCommandLineEnvironmentAndChannel) {
  const GameLaunch launch = prepare();
  const std::string odd_value = "caf\xe9";  // not UTF-8: passed as it is
  auto env = vesk::testing::env_of({{"DISPLAY", ":7"},
                                    {"HOME", "/home/player"},
                                    {"LANG", odd_value},
                                    {"PATH", "/usr/bin"},
                                    {"JAVA_HOME", "/opt/java"},
                                    {"TEMP", "/tmp"},
                                    {"XDG_DATA_HOME", "/data"}});
  auto child = start_game_process(launch, sample_credentials().access_token, env);
  ASSERT_TRUE(child.has_value()) << child.error();
  const nlohmann::json record = wait_for_record();
  std::vector<std::string> argv = record["argv"];
  ASSERT_FALSE(argv.empty());
  EXPECT_EQ(argv.front(), VESK_FAKE_JAVA);
  EXPECT_EQ(std::vector<std::string>(argv.begin() + 1, argv.end()), launch.jvm_arguments);
  std::set<std::string> env_seen;
  for (const auto& entry : record["env"]) env_seen.insert(unhex(entry.get<std::string>()));
  EXPECT_EQ(env_seen, (std::set<std::string>{"DISPLAY=:7", "HOME=/home/player", "LANG=" + odd_value}));
  EXPECT_EQ(record["cwd"], game_dir.string());
  EXPECT_EQ(unhex(record["stdin"]), encode_launch_arguments(launch.game_arguments));
  auto code = child->wait();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

TEST_F(GameProcessTest, OutputOfBothStreamsReachesTheLogMasked) {
  const std::string token = sample_credentials().access_token;
  TempTree::write_at(game_dir / "fake-java-stdout", "[12:00:00 INFO] Setting user: Steve_01\nsession " + token + "\n");
  TempTree::write_at(game_dir / "fake-java-stderr", "warning: " + token + token + "\nlast");
  GameLaunch launch = prepare();
  const std::filesystem::path log = launch.log_file_path;
  auto child = start_game_process(launch, token);
  ASSERT_TRUE(child.has_value()) << child.error();
  ASSERT_TRUE(child->wait().has_value());
  launch.log_file.reset();
  ASSERT_TRUE(wait_until([&] {
    const std::string text = TempTree::read(log);
    return text.find("last") != std::string::npos && text.find("session") != std::string::npos;
  }));
  const std::string text = TempTree::read(log);
  EXPECT_EQ(text.find(token), std::string::npos) << text;
  EXPECT_NE(text.find("[12:00:00 INFO] Setting user: Steve_01\n"), std::string::npos) << text;
  EXPECT_NE(text.find("session [redacted]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("warning: [redacted][redacted]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("last"), std::string::npos) << "a last line without a line feed: " << text;
}

TEST_F(GameProcessTest, MissingJavaIsAJavaStartError) {
  const GameLaunch launch = prepare(tree.root() / "no-java" / "bin" / "java");
  auto child = start_game_process(launch, "token");
  ASSERT_FALSE(child.has_value());
  EXPECT_EQ(child.error(), "Spuštění Javy · No such file or directory (os error 2)");
}

// Children of this process (running or not yet reaped) started from the fake java.
std::size_t fake_java_children() {
  std::size_t count = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = vesk::testing::read_proc_file(entry.path() / "stat");
    const auto open = stat.find('(');
    const auto close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) continue;
    const std::string name = stat.substr(open + 1, close - open - 1);
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && name.starts_with("runtime_fake_ja")) ++count;
  }
  return count;
}

TEST_F(GameProcessTest, RefusedArgumentsEndTheChild) {
  TempTree::write_at(game_dir / "fake-java-wait", "");
  GameLaunch launch = prepare();
  launch.game_arguments.assign(129, "x");
  ASSERT_EQ(fake_java_children(), 0u);
  auto child = start_game_process(launch, "token");
  ASSERT_FALSE(child.has_value());
  EXPECT_EQ(child.error(), invalid_game_arguments_text);
  EXPECT_EQ(fake_java_children(), 0u) << "the started java was killed and waited for";
}

}  // namespace
}  // namespace vesk::runtime
