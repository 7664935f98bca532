#include "shell/vesk_session.hpp"

#include <gtest/gtest.h>

#include "platform/memory_credential_store.hpp"
#include "recorded_call.hpp"
#include "shell/dispatcher.hpp"
#include "vesk/deployment.hpp"

namespace vesk::shell {
namespace {

using nlohmann::json;
using testing::AnswerLog;
using testing::make_call;

const std::string valid_token(64, 'a');

TEST(SessionToken, OnlyLowerCaseHexOfLength64) {
  struct Case {
    const char* name;
    std::string token;
    bool valid;
  };
  const std::vector<Case> cases = {
      {"64 lower-case hex", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef", true},
      {"all digits", std::string(64, '7'), true},
      {"upper-case letter", "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef", false},
      {"63 characters", std::string(63, 'a'), false},
      {"65 characters", std::string(65, 'a'), false},
      {"empty", "", false},
      {"letter beyond f", std::string(63, 'a') + "g", false},
      {"space", std::string(63, 'a') + " ", false},
      {"non-ASCII counted in bytes", std::string(62, 'a') + "\xc3\xa1", false},
      {"NUL inside", std::string(63, 'a') + std::string(1, '\0'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_session_token(c.token), c.valid) << c.name;
}

TEST(SessionEntryName, ServiceFromTheIdentifierAccountFromTheOriginSetting) {
  const SessionEntry entry = open_session_entry();
  EXPECT_EQ(entry.service, "net.poltaru.vesk.windows.release.session");
  EXPECT_EQ(entry.account, std::string(deployment::core_api_origin));
}

// The command plumbing on the in-memory store; the real store has its own suite (keyring/).
class SessionCommands : public ::testing::Test {
 protected:
  std::string run(const std::string& command, json arguments) {
    auto log = std::make_shared<AnswerLog>();
    auto call = make_call(command, std::move(arguments), log);
    EXPECT_TRUE(dispatcher_.dispatch(call)) << command;
    EXPECT_TRUE(log->wait()) << command;
    return log->summary();
  }
  std::optional<std::string> stored() {
    const auto entry = open_session_entry();
    auto value = store_.read(entry.service, entry.account);
    return value ? *value : std::optional<std::string>{"<unreadable>"};
  }

  platform::MemoryCredentialStore store_;
  CommandTable table_{session_commands(store_)};
  BlockingPool pool_;
  Dispatcher dispatcher_{table_, pool_};
};

TEST_F(SessionCommands, InvalidTokensNeverReachTheStore) {
  store_.set_unavailable(true);  // any store access would answer the unavailable text
  struct Case {
    const char* command;
    json arguments;
  };
  const std::vector<Case> cases = {
      {"save_vesk_session", json{{"token", std::string(64, 'A')}}},
      {"save_vesk_session", json{{"token", ""}}},
      {"forget_vesk_session", json{{"token", ""}}},
      {"forget_vesk_session", json{{"token", std::string(63, 'a')}}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.command, c.arguments), "err Invalid Vesk session.") << c.arguments;
  EXPECT_EQ(run("forget_vesk_session", json::object()),
            "err invalid args `token` for command `forget_vesk_session`: command forget_vesk_session missing required "
            "key token");
  EXPECT_EQ(run("load_vesk_session", json::object()), "err The system credential store is unavailable.");
  EXPECT_EQ(run("save_vesk_session", json::object()), "err The system credential store is unavailable.");
}

TEST_F(SessionCommands, SaveWithNothingRemovesTheEntry) {
  EXPECT_EQ(run("save_vesk_session", json{{"token", valid_token}}), "ok null");
  EXPECT_EQ(stored(), valid_token);
  EXPECT_EQ(run("save_vesk_session", json::object()), "ok null");
  EXPECT_EQ(stored(), std::nullopt);
  EXPECT_EQ(run("save_vesk_session", json{{"token", nullptr}}), "ok null");
}

}  // namespace
}  // namespace vesk::shell
