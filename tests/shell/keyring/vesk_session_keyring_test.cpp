// The stored sign-in against the real Secret Service. ctest runs this program three times: inside
// run-with-keyring.sh (a private bus and a fresh keyring), there once more for the locked keyring
// (which locks its keyring for good), and with a session bus address that leads nowhere (the store
// unavailable). Run directly it refuses, so a developer's own keyring is never touched.

#include <cstdlib>

#include <gtest/gtest.h>

#include "../recorded_call.hpp"
#include "platform/linux/libsecret_store.hpp"
#include "shell/dispatcher.hpp"
#include "shell/vesk_session.hpp"

namespace vesk::shell {
namespace {

using nlohmann::json;
using testing::AnswerLog;
using testing::make_call;

using Read = std::expected<std::optional<std::string>, std::string>;

const std::string token_a = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string token_b(64, 'b');
const std::string unavailable = "err The system credential store is unavailable.";

bool running_in(std::string_view mode) {
  const char* value = std::getenv("VESK_TEST_KEYRING");
  return value != nullptr && mode == value;
}

class SessionStoreTest : public ::testing::Test {
 protected:
  std::string run(const std::string& command, json arguments) {
    auto log = std::make_shared<AnswerLog>();
    auto call = make_call(command, std::move(arguments), log);
    EXPECT_TRUE(dispatcher_.dispatch(call)) << command;
    EXPECT_TRUE(log->wait()) << command;
    EXPECT_EQ(log->count(), 1u) << command;
    return log->summary();
  }
  Read stored() {
    const auto entry = open_session_entry();
    return store_.read(entry.service, entry.account);
  }
  void put(std::string_view value) {
    const auto entry = open_session_entry();
    ASSERT_TRUE(store_.write(entry.service, entry.account, value).has_value());
  }

  platform::LibsecretStore store_;
  CommandTable table_{session_commands(store_)};
  BlockingPool pool_;
  Dispatcher dispatcher_{table_, pool_};
};

class KeyringSession : public SessionStoreTest {
 protected:
  void SetUp() override {
    if (!running_in("isolated")) GTEST_FAIL() << "run through ctest (shell_keyring): it needs a private keyring";
    const auto entry = open_session_entry();
    ASSERT_TRUE(store_.remove(entry.service, entry.account).has_value());
  }
};

TEST_F(KeyringSession, SaveLoadReplaceAndForget) {
  struct Step {
    const char* name;
    const char* command;
    json arguments;
    std::string answer;
    Read stored_after;
  };
  const std::vector<Step> steps = {
      {"load with no entry", "load_vesk_session", json::object(), "ok null", Read(std::nullopt)},
      {"save nothing with no entry", "save_vesk_session", json::object(), "ok null", Read(std::nullopt)},
      {"forget with no entry", "forget_vesk_session", json{{"token", token_a}}, "ok null", Read(std::nullopt)},
      {"save a", "save_vesk_session", json{{"token", token_a}}, "ok null", Read(token_a)},
      {"load a", "load_vesk_session", json::object(), "ok \"" + token_a + "\"", Read(token_a)},
      {"save b replaces a", "save_vesk_session", json{{"token", token_b}}, "ok null", Read(token_b)},
      {"load b", "load_vesk_session", json::object(), "ok \"" + token_b + "\"", Read(token_b)},
      {"forget a leaves b", "forget_vesk_session", json{{"token", token_a}}, "ok null", Read(token_b)},
      {"save upper-case refused", "save_vesk_session", json{{"token", std::string(64, 'B')}},
       "err Invalid Vesk session.", Read(token_b)},
      {"forget malformed refused", "forget_vesk_session", json{{"token", "b"}}, "err Invalid Vesk session.",
       Read(token_b)},
      {"forget b removes it", "forget_vesk_session", json{{"token", token_b}}, "ok null", Read(std::nullopt)},
      {"save a again", "save_vesk_session", json{{"token", token_a}}, "ok null", Read(token_a)},
      {"save null removes it", "save_vesk_session", json{{"token", nullptr}}, "ok null", Read(std::nullopt)},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(run(step.command, step.arguments), step.answer) << step.name;
    EXPECT_EQ(stored(), step.stored_after) << step.name;
  }
}

TEST_F(KeyringSession, MalformedStoredValueLoadsAsNothingAndStays) {
  const std::vector<std::string> values = {
      std::string(64, 'A'), std::string(63, 'a'),
      std::string(65, 'a'), "",
      "not a token at all", std::string(62, 'a') + "\xc3\xa1",
  };
  for (const auto& value : values) {
    put(value);
    EXPECT_EQ(run("load_vesk_session", json::object()), "ok null") << value;
    EXPECT_EQ(stored(), Read(value)) << value;
    // Forget compares without judging the stored form: a different token leaves it alone.
    EXPECT_EQ(run("forget_vesk_session", json{{"token", token_a}}), "ok null") << value;
    EXPECT_EQ(stored(), Read(value)) << value;
  }
}

TEST_F(KeyringSession, StoredValueThatIsNotTextIsAStoreFailure) {
  put(std::string("\xff\xfe\x00\x01", 4));
  EXPECT_FALSE(stored().has_value());
  EXPECT_EQ(run("load_vesk_session", json::object()), unavailable);
  EXPECT_EQ(run("forget_vesk_session", json{{"token", token_a}}), unavailable);
  // A save still replaces it.
  EXPECT_EQ(run("save_vesk_session", json{{"token", token_a}}), "ok null");
  EXPECT_EQ(stored(), Read(token_a));
}

TEST_F(KeyringSession, EntriesAreKeptApartByServiceAndAccount) {
  ASSERT_TRUE(store_.write("vesk.test.service", "https://one.example", "first").has_value());
  ASSERT_TRUE(store_.write("vesk.test.service", "https://two.example", "second").has_value());
  ASSERT_TRUE(store_.write("vesk.test.other", "https://one.example", "third").has_value());
  EXPECT_EQ(store_.remove("vesk.test.service", "https://one.example"), true);
  EXPECT_EQ(store_.remove("vesk.test.service", "https://one.example"), false);
  EXPECT_EQ(store_.read("vesk.test.service", "https://one.example"), Read(std::nullopt));
  EXPECT_EQ(store_.read("vesk.test.service", "https://two.example"), Read("second"));
  EXPECT_EQ(store_.read("vesk.test.other", "https://one.example"), Read("third"));
  // A second store object sees the same entries (the store, not the object, holds them).
  platform::LibsecretStore another;
  EXPECT_EQ(another.read("vesk.test.service", "https://two.example"), Read("second"));
}

// The default collection locked, and nothing that could answer the unlock prompt (the private bus
// has no display). libsecret then finds no item and reports no error; that must not read as a
// missing entry, or the player would look signed out and a sign-out would keep the token stored.
class LockedKeyring : public SessionStoreTest {
 protected:
  void SetUp() override {
    if (!running_in("isolated") || std::getenv("VESK_TEST_KEYRING_LOCK") == nullptr)
      GTEST_FAIL() << "run through ctest (shell_keyring_locked): it locks its private keyring";
  }
  // The Secret Service's own Lock method on the default collection.
  static void lock_default_collection() {
    const int status = std::system(
        "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets"
        " --method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/aliases/default']\""
        " >/dev/null");
    ASSERT_EQ(status, 0) << "the Lock call failed";
  }
};

TEST_F(LockedKeyring, EveryCommandSaysUnavailableAndTheTokenStays) {
  EXPECT_EQ(run("save_vesk_session", json{{"token", token_a}}), "ok null");
  ASSERT_EQ(stored(), Read(token_a));
  lock_default_collection();
  EXPECT_FALSE(stored().has_value()) << "a locked entry reads as a failure, not as none";

  struct Case {
    const char* name;
    const char* command;
    json arguments;
  };
  const std::vector<Case> cases = {
      {"load", "load_vesk_session", json::object()},
      {"save", "save_vesk_session", json{{"token", token_b}}},
      {"forget the stored token", "forget_vesk_session", json{{"token", token_a}}},
      {"forget another token", "forget_vesk_session", json{{"token", token_b}}},
      {"save null", "save_vesk_session", json{{"token", nullptr}}},
      {"save with no token", "save_vesk_session", json::object()},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.command, c.arguments), unavailable) << c.name;
  // The token check still comes first.
  EXPECT_EQ(run("save_vesk_session", json{{"token", "x"}}), "err Invalid Vesk session.");

  // Nothing was deleted: the locked item is still there (and an entry never stored still reads
  // as none, since no locked item matches it).
  const auto entry = open_session_entry();
  EXPECT_FALSE(store_.remove(entry.service, entry.account).has_value());
  EXPECT_EQ(store_.read("vesk.test.never-stored", entry.account), Read(std::nullopt));
  EXPECT_EQ(store_.remove("vesk.test.never-stored", entry.account), false);
}

class StoreUnavailable : public SessionStoreTest {
 protected:
  void SetUp() override {
    if (!running_in("unavailable")) GTEST_FAIL() << "run through ctest (shell_keyring_unavailable)";
  }
};

TEST_F(StoreUnavailable, EveryCommandThatReachesTheStoreSaysSo) {
  struct Case {
    const char* command;
    json arguments;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"load_vesk_session", json::object(), unavailable},
      {"save_vesk_session", json{{"token", token_a}}, unavailable},
      {"save_vesk_session", json::object(), unavailable},
      {"forget_vesk_session", json{{"token", token_a}}, unavailable},
      // The token check comes first and needs no store.
      {"save_vesk_session", json{{"token", "x"}}, "err Invalid Vesk session."},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.command, c.arguments), c.answer) << c.command << " " << c.arguments;
  EXPECT_FALSE(store_.read("s", "a").has_value());
  EXPECT_FALSE(store_.write("s", "a", "v").has_value());
  EXPECT_FALSE(store_.remove("s", "a").has_value());
}

}  // namespace
}  // namespace vesk::shell
