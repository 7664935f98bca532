// The stored sign-in against the real Secret Service. ctest runs this program four times: inside
// run-with-keyring.sh (a private bus and a fresh keyring), there once more for the locked keyring
// (which locks its keyring for good), there with a locked keyring whose unlock prompt nobody
// answers, and with a session bus address that leads nowhere (the store unavailable). Run directly
// it refuses, so a developer's own keyring is never touched.

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <cstdio>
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

// Every command that reaches the store while token_a is stored, with the arguments that get there.
struct StoreCall {
  const char* name;
  const char* command;
  json arguments;
};

std::vector<StoreCall> store_calls() {
  return {
      {"load", "load_vesk_session", json::object()},
      {"save", "save_vesk_session", json{{"token", token_b}}},
      {"forget the stored token", "forget_vesk_session", json{{"token", token_a}}},
      {"forget another token", "forget_vesk_session", json{{"token", token_b}}},
      {"save null", "save_vesk_session", json{{"token", nullptr}}},
      {"save with no token", "save_vesk_session", json::object()},
  };
}

// The Secret Service's own Lock method on the default collection.
void lock_default_collection() {
  const int status = std::system(
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets"
      " --method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/aliases/default']\""
      " >/dev/null");
  ASSERT_EQ(status, 0) << "the Lock call failed";
}

class SessionStoreTest : public ::testing::Test {
 protected:
  explicit SessionStoreTest(std::chrono::milliseconds call_limit = platform::unlock_prompt_limit)
      : store_(call_limit) {}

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
};

TEST_F(LockedKeyring, EveryCommandSaysUnavailableAndTheTokenStays) {
  EXPECT_EQ(run("save_vesk_session", json{{"token", token_a}}), "ok null");
  ASSERT_EQ(stored(), Read(token_a));
  lock_default_collection();
  EXPECT_FALSE(stored().has_value()) << "a locked entry reads as a failure, not as none";

  for (const auto& c : store_calls()) EXPECT_EQ(run(c.command, c.arguments), unavailable) << c.name;
  // The token check still comes first.
  EXPECT_EQ(run("save_vesk_session", json{{"token", "x"}}), "err Invalid Vesk session.");

  // Nothing was deleted: the locked item is still there (and an entry never stored still reads
  // as none, since no locked item matches it).
  const auto entry = open_session_entry();
  EXPECT_FALSE(store_.remove(entry.service, entry.account).has_value());
  EXPECT_EQ(store_.read("vesk.test.never-stored", entry.account), Read(std::nullopt));
  EXPECT_EQ(store_.remove("vesk.test.never-stored", entry.account), false);
}

// A prompter that takes every prompt and never answers: the player who never comes back to the
// unlock dialog. It owns the bus name the keyring daemon was told to send its prompts to, on a
// connection of its own whose filter swallows every call, so no reply or error ever goes back.
class SilentPrompter {
 public:
  explicit SilentPrompter(const char* name) {
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (address != nullptr) {
      connection_ = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      g_free(address);
    }
    if (connection_ != nullptr) {
      filter_ = g_dbus_connection_add_filter(connection_, &swallow_calls, &calls_, nullptr);
      constexpr guint32 do_not_queue = 4;
      GVariant* reply = g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", name, do_not_queue), G_VARIANT_TYPE("(u)"),
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
      if (reply != nullptr) {
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        owned_ = answer == 1;  // the primary owner
        g_variant_unref(reply);
      }
    }
    if (error != nullptr) {
      failure_ = error->message;
      g_error_free(error);
    }
  }
  SilentPrompter(const SilentPrompter&) = delete;
  SilentPrompter& operator=(const SilentPrompter&) = delete;
  ~SilentPrompter() {
    if (connection_ == nullptr) return;
    g_dbus_connection_remove_filter(connection_, filter_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  [[nodiscard]] bool owned() const { return owned_; }
  [[nodiscard]] const std::string& failure() const { return failure_; }
  [[nodiscard]] int calls() const { return calls_.load(); }

 private:
  static GDBusMessage* swallow_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    if (incoming == FALSE || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
      return message;
    ++*static_cast<std::atomic<int>*>(data);
    g_object_unref(message);
    return nullptr;
  }

  GDBusConnection* connection_ = nullptr;
  guint filter_ = 0;
  bool owned_ = false;
  std::string failure_;
  std::atomic<int> calls_{0};
};

// Whether the Secret Service still holds a locked item for the entry (asked without unlocking).
bool locked_item_stays(const SessionEntry& entry) {
  const std::string command =
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets"
      " --method org.freedesktop.Secret.Service.SearchItems \"{'service': '" +
      entry.service + "', 'account': '" + entry.account + "'}\"";
  FILE* output = ::popen(command.c_str(), "r");
  if (output == nullptr) return false;
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, output) != nullptr) text += buffer;
  ::pclose(output);
  // "([unlocked paths], [locked paths])": the locked list names one item.
  const std::size_t split = text.find("], [");
  return split != std::string::npos && text.find("objectpath", split) != std::string::npos;
}

constexpr auto short_limit = std::chrono::milliseconds(400);

class UnansweredPrompt : public SessionStoreTest {
 protected:
  UnansweredPrompt() : SessionStoreTest(short_limit) {}
  void SetUp() override {
    prompter_name_ = std::getenv("VESK_TEST_KEYRING_PROMPTER");
    if (!running_in("isolated") || prompter_name_ == nullptr)
      GTEST_FAIL() << "run through ctest (shell_keyring_unanswered_prompt): it brings the keyring's prompter";
  }
  const char* prompter_name_ = nullptr;
};

TEST_F(UnansweredPrompt, EveryCommandGivesUpAtTheLimitAndTheTokenStays) {
  SilentPrompter prompter(prompter_name_);
  ASSERT_TRUE(prompter.owned()) << prompter.failure();
  EXPECT_EQ(run("save_vesk_session", json{{"token", token_a}}), "ok null");
  lock_default_collection();

  for (const auto& c : store_calls()) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(c.command, c.arguments), unavailable) << c.name;
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::seconds(10)) << c.name << ": the call waited for the prompt";
  }
  EXPECT_GT(prompter.calls(), 0) << "no unlock prompt was ever asked for";
  EXPECT_TRUE(locked_item_stays(open_session_entry())) << "the stored token was lost";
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
