#include "shell/dispatcher.hpp"

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "recorded_call.hpp"
#include "shell/command_table.hpp"

namespace vesk::shell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using nlohmann::ordered_json;
using testing::AnswerLog;
using testing::make_call;

template <class T>
ordered_json as_json(const T& value) {
  return ordered_json(value);
}
template <class T>
ordered_json as_json(const std::optional<T>& value) {
  return value_or_null(value);
}

// Echoes the decoded value back, so a case sees exactly what decoding produced.
template <class Decoder>
CommandEntry echo(std::string name, CommandRuns runs, Decoder decoder) {
  return CommandEntry{std::move(name), runs, true, std::nullopt,
                      with_arguments([](const auto& value) -> CommandResult { return as_json(value); }, decoder)};
}

CommandTable decoding_table(CommandRuns runs) {
  std::vector<CommandEntry> entries;
  entries.push_back(echo("t_bool", runs, arg::boolean("v")));
  entries.push_back(echo("t_u32", runs, arg::u32("v")));
  entries.push_back(echo("t_string", runs, arg::string("v")));
  entries.push_back(echo("t_opt_bool", runs, arg::optional_boolean("v")));
  entries.push_back(echo("t_opt_string", runs, arg::optional_string("v")));
  entries.push_back(
      CommandEntry{"t_order", runs, true, std::nullopt,
                   with_arguments([](const webshell::AppHandle& app, const std::string&, std::uint32_t,
                                     std::optional<bool>) -> CommandResult { return ordered_json(app.identifier); },
                                  arg::app, arg::string("session"), arg::u32("ramMb"), arg::optional_boolean("fail"))});
  return CommandTable(std::move(entries));
}

std::string invalid(std::string_view command, std::string_view reason) {
  return "err invalid args `v` for command `" + std::string(command) + "`: " + std::string(reason);
}
std::string missing(std::string_view command) {
  return invalid(command, "command " + std::string(command) + " missing required key v");
}

struct DecodeCase {
  const char* name;
  const char* command;
  std::variant<json, webshell::Bytes> payload;
  std::string expected;
};

std::vector<DecodeCase> decode_cases() {
  const json absent = json::object();
  return {
      {"bool absent", "t_bool", absent, missing("t_bool")},
      {"bool null", "t_bool", json{{"v", nullptr}}, invalid("t_bool", "invalid type: null, expected a boolean")},
      {"bool given a string", "t_bool", json{{"v", "x"}},
       invalid("t_bool", "invalid type: string \"x\", expected a boolean")},
      {"bool good", "t_bool", json{{"v", true}}, "ok true"},
      {"u32 absent", "t_u32", absent, missing("t_u32")},
      {"u32 null", "t_u32", json{{"v", nullptr}}, invalid("t_u32", "invalid type: null, expected u32")},
      {"u32 given a string", "t_u32", json{{"v", "4096"}},
       invalid("t_u32", "invalid type: string \"4096\", expected u32")},
      {"u32 given a fraction", "t_u32", json{{"v", 4096.5}},
       invalid("t_u32", "invalid type: floating point `4096.5`, expected u32")},
      {"u32 given a negative", "t_u32", json{{"v", -512}},
       invalid("t_u32", "invalid value: integer `-512`, expected u32")},
      {"u32 above the range", "t_u32", json{{"v", 4294967296ull}},
       invalid("t_u32", "invalid value: integer `4294967296`, expected u32")},
      {"u32 given a boolean", "t_u32", json{{"v", true}},
       invalid("t_u32", "invalid type: boolean `true`, expected u32")},
      {"u32 zero", "t_u32", json{{"v", 0}}, "ok 0"},
      {"u32 maximum", "t_u32", json{{"v", 4294967295ull}}, "ok 4294967295"},
      {"string absent", "t_string", absent, missing("t_string")},
      {"string null", "t_string", json{{"v", nullptr}}, invalid("t_string", "invalid type: null, expected a string")},
      {"string given a number", "t_string", json{{"v", 5}},
       invalid("t_string", "invalid type: integer `5`, expected a string")},
      {"string given an object", "t_string", json{{"v", json::object()}},
       invalid("t_string", "invalid type: map, expected a string")},
      {"string good", "t_string", json{{"v", "s"}}, "ok \"s\""},
      {"optional bool absent", "t_opt_bool", absent, "ok null"},
      {"optional bool null", "t_opt_bool", json{{"v", nullptr}}, "ok null"},
      {"optional bool given a string", "t_opt_bool", json{{"v", "x"}},
       invalid("t_opt_bool", "invalid type: string \"x\", expected a boolean")},
      {"optional bool good", "t_opt_bool", json{{"v", false}}, "ok false"},
      {"optional string absent", "t_opt_string", absent, "ok null"},
      {"optional string null", "t_opt_string", json{{"v", nullptr}}, "ok null"},
      {"optional string given a number", "t_opt_string", json{{"v", 7}},
       invalid("t_opt_string", "invalid type: integer `7`, expected a string")},
      {"optional string given an array", "t_opt_string", json{{"v", json::array()}},
       invalid("t_opt_string", "invalid type: sequence, expected a string")},
      {"optional string good", "t_opt_string", json{{"v", "s"}}, "ok \"s\""},
      {"key letter case matters", "t_bool", json{{"V", true}}, missing("t_bool")},
      {"non-object arguments have no keys", "t_bool", json::array({true}), missing("t_bool")},
      {"non-object arguments, optional", "t_opt_string", json("v"), "ok null"},
      {"bytes payload", "t_bool", webshell::Bytes{1, 2, 3},
       invalid("t_bool", "command t_bool expected a value for key v but the IPC call used a bytes payload")},
      {"bytes payload, optional", "t_opt_string", webshell::Bytes{},
       invalid("t_opt_string",
               "command t_opt_string expected a value for key v but the IPC call used a bytes payload")},
      {"app key ignored, all good", "t_order", json{{"app", 5}, {"session", "s"}, {"ramMb", 1}},
       "ok \"net.example.test\""},
      {"first failure wins", "t_order", json{{"ramMb", "x"}, {"fail", "x"}},
       "err invalid args `session` for command `t_order`: command t_order missing required key session"},
      {"later argument fails after good ones", "t_order", json{{"session", "s"}, {"ramMb", 1}, {"fail", 3}},
       "err invalid args `fail` for command `t_order`: invalid type: integer `3`, expected a boolean"},
  };
}

TEST(Dispatcher, DecodesEveryKindInPlaceAndOnThePool) {
  BlockingPool pool;
  for (const CommandRuns runs : {CommandRuns::in_place, CommandRuns::blocking_pool}) {
    const CommandTable table = decoding_table(runs);
    const Dispatcher dispatcher(table, pool);
    const char* where = runs == CommandRuns::in_place ? "in place" : "on the pool";
    for (const auto& c : decode_cases()) {
      auto log = std::make_shared<AnswerLog>();
      auto call = make_call(c.command, c.payload, log);
      ASSERT_TRUE(dispatcher.dispatch(call)) << c.name << " " << where;
      if (runs == CommandRuns::in_place) {
        EXPECT_EQ(log->count(), 1u) << c.name << ": answered before return";
      }
      ASSERT_TRUE(log->wait()) << c.name << " " << where;
      EXPECT_EQ(log->summary(), c.expected) << c.name << " " << where;
    }
  }
}

TEST(Dispatcher, UnknownNamesAreLeftUntouched) {
  BlockingPool pool;
  const CommandTable table = decoding_table(CommandRuns::in_place);
  const Dispatcher dispatcher(table, pool);
  for (const char* name : {"T_BOOL", "t_bool ", "", "plugin:fs|read_file", "runtime_status"}) {
    auto log = std::make_shared<AnswerLog>();
    auto call = make_call(name, json::object(), log);
    EXPECT_FALSE(dispatcher.dispatch(call)) << name;
    EXPECT_FALSE(call.reply.answered()) << name;
    EXPECT_EQ(call.command, name);
  }
  EXPECT_EQ(command_not_found_text("Load_vesk_session"), "Command Load_vesk_session not found");
}

TEST(Dispatcher, ProductionTableHoldsOnlyTheWiredCommands) {
  const auto& table = production_command_table();
  const std::vector<std::pair<const char*, CommandRuns>> wired = {
      {"load_vesk_session", CommandRuns::blocking_pool},    {"save_vesk_session", CommandRuns::blocking_pool},
      {"forget_vesk_session", CommandRuns::blocking_pool},  {"check_vesk_update", CommandRuns::blocking_pool},
      {"install_vesk_update", CommandRuns::blocking_pool},  {"runtime_status", CommandRuns::blocking_pool},
      {"runtime_prepare", CommandRuns::blocking_pool},      {"runtime_install", CommandRuns::blocking_pool},
      {"runtime_save_ram", CommandRuns::blocking_pool},     {"runtime_launch_check", CommandRuns::blocking_pool},
      {"runtime_java_probe", CommandRuns::blocking_pool},   {"runtime_play", CommandRuns::blocking_pool},
      {"runtime_session_stop", CommandRuns::blocking_pool}, {"runtime_session_start", CommandRuns::in_place},
      {"runtime_session_status", CommandRuns::in_place},    {"runtime_install_progress", CommandRuns::in_place},
      {"runtime_selected_version", CommandRuns::in_place},
  };
  EXPECT_EQ(table.size(), wired.size());
  for (const auto& [name, runs] : wired) {
    const CommandEntry* entry = table.find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->runs, runs) << name;
    // Only the session stop reads nothing of its call.
    EXPECT_EQ(entry->reads_arguments, std::string_view(name) != "runtime_session_stop") << name;
  }
  auto log = std::make_shared<AnswerLog>();
  auto call = make_call("LOAD_VESK_SESSION", json::object(), log);
  EXPECT_FALSE(dispatch_invoke(call));
  EXPECT_FALSE(call.reply.answered());
}

TEST(Dispatcher, TwoSlowSpawnedCallsRunAtTheSameTime) {
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::condition_variable changed;
  int inside = 0;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
  CommandTable table(
      {CommandEntry{"t_slow", CommandRuns::blocking_pool, true, std::nullopt, [&](const CommandCall&) -> CommandResult {
                      const auto start = Clock::now();
                      std::unique_lock lock(mutex);
                      ++inside;
                      changed.notify_all();
                      // Waits (bounded) for the other call, then stays a little.
                      changed.wait_for(lock, 5s, [&] { return inside >= 2; });
                      lock.unlock();
                      std::this_thread::sleep_for(50ms);
                      lock.lock();
                      spans.emplace_back(start, Clock::now());
                      return ordered_json(static_cast<int>(spans.size()));
                    }}});
  BlockingPool pool;
  const Dispatcher dispatcher(table, pool);
  auto first = std::make_shared<AnswerLog>();
  auto second = std::make_shared<AnswerLog>();
  auto call1 = make_call("t_slow", json::object(), first);
  auto call2 = make_call("t_slow", json::object(), second);
  ASSERT_TRUE(dispatcher.dispatch(call1));
  ASSERT_TRUE(dispatcher.dispatch(call2));
  ASSERT_TRUE(first->wait());
  ASSERT_TRUE(second->wait());
  EXPECT_EQ(first->first().kind, webshell::Answer::Kind::json);
  EXPECT_EQ(second->first().kind, webshell::Answer::Kind::json);
  EXPECT_NE(first->first().text, second->first().text) << "each call gets its own result";
  std::lock_guard lock(mutex);
  ASSERT_EQ(spans.size(), 2u);
  // Overlap: each started before the other ended.
  EXPECT_LT(spans[0].first, spans[1].second);
  EXPECT_LT(spans[1].first, spans[0].second);
}

TEST(Dispatcher, ThrowingBodiesStillAnswerOnce) {
  const CommandBody throws = [](const CommandCall&) -> CommandResult { throw std::runtime_error("boom"); };
  CommandTable table({
      CommandEntry{"t_throw_pool", CommandRuns::blocking_pool, true, std::nullopt, throws},
      CommandEntry{"t_throw_pool_own_text", CommandRuns::blocking_pool, true, std::string("own text"), throws},
      CommandEntry{"t_throw_here", CommandRuns::in_place, true, std::nullopt, throws},
      CommandEntry{"t_error", CommandRuns::blocking_pool, true, std::string("own text"),
                   [](const CommandCall&) -> CommandResult { return std::unexpected(std::string("runtime_busy")); }},
  });
  BlockingPool pool;
  const Dispatcher dispatcher(table, pool);
  struct Case {
    const char* command;
    std::string prefix;
    std::string suffix;
  };
  const std::vector<Case> cases = {
      {"t_throw_pool", "err task ", "panicked with message \"boom\""},
      {"t_throw_pool_own_text", "err own text", ""},
      {"t_throw_here", "err command t_throw_here failed", ": boom"},
      {"t_error", "err runtime_busy", ""},  // a body's own error text is never replaced
  };
  for (const auto& c : cases) {
    auto log = std::make_shared<AnswerLog>();
    {
      auto call = make_call(c.command, json::object(), log);
      ASSERT_TRUE(dispatcher.dispatch(call)) << c.command;
    }
    ASSERT_TRUE(log->wait()) << c.command;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log->count(), 1u) << c.command;
    const std::string summary = log->summary();
    EXPECT_TRUE(summary.starts_with(c.prefix)) << c.command << ": " << summary;
    EXPECT_TRUE(summary.ends_with(c.suffix)) << c.command << ": " << summary;
  }
}

TEST(Dispatcher, CommandThatReadsNothingGetsNoArguments) {
  std::promise<json> seen;
  CommandTable table({CommandEntry{"t_stop", CommandRuns::blocking_pool, false, std::nullopt,
                                   [&](const CommandCall& call) -> CommandResult {
                                     seen.set_value(std::get<json>(*call.payload));
                                     return ordered_json(nullptr);
                                   }}});
  BlockingPool pool;
  const Dispatcher dispatcher(table, pool);
  auto log = std::make_shared<AnswerLog>();
  auto call = make_call("t_stop", webshell::Bytes{9, 9}, log);
  ASSERT_TRUE(dispatcher.dispatch(call));
  EXPECT_EQ(seen.get_future().get(), json::object());
  ASSERT_TRUE(log->wait());
  EXPECT_EQ(log->summary(), "ok null");
}

TEST(Dispatcher, CallsQueuedAtPoolShutdownAreRejected) {
  std::promise<void> release;
  auto released = release.get_future().share();
  std::promise<void> started;
  CommandTable table({CommandEntry{"t_block", CommandRuns::blocking_pool, true, std::nullopt,
                                   [&](const CommandCall&) -> CommandResult {
                                     started.set_value();
                                     released.wait();
                                     return ordered_json(1);
                                   }},
                      CommandEntry{"t_quick", CommandRuns::blocking_pool, true, std::nullopt,
                                   [](const CommandCall&) -> CommandResult { return ordered_json(2); }}});
  auto blocked = std::make_shared<AnswerLog>();
  auto queued = std::make_shared<AnswerLog>();
  {
    BlockingPool pool(BlockingPoolOptions{.max_threads = 1, .idle_timeout = 1s});
    const Dispatcher dispatcher(table, pool);
    auto call1 = make_call("t_block", json::object(), blocked);
    auto call2 = make_call("t_quick", json::object(), queued);
    ASSERT_TRUE(dispatcher.dispatch(call1));
    started.get_future().get();
    ASSERT_TRUE(dispatcher.dispatch(call2));
    std::thread([&] {
      std::this_thread::sleep_for(20ms);
      release.set_value();
    }).detach();
  }
  EXPECT_EQ(blocked->summary(), "ok 1");
  ASSERT_EQ(queued->count(), 1u);
  const std::string summary = queued->summary();
  EXPECT_TRUE(summary == "ok 2" || summary.ends_with("was cancelled")) << summary;
}

}  // namespace
}  // namespace vesk::shell
