#pragma once
// One entry of the command table: a name, where it runs and its body. A body decodes its own
// arguments (with_arguments does that in table order) and returns a JSON value or one error
// text. Specs and tables are immutable once built; thread-safe to share.

#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/command_args.hpp"

namespace vesk::shell {

using CommandResult = std::expected<nlohmann::ordered_json, std::string>;
using CommandBody = std::function<CommandResult(const CommandCall& call)>;

// An optional value as an answer: the value itself, or JSON null for none.
template <class T>
[[nodiscard]] nlohmann::ordered_json value_or_null(const std::optional<T>& value) {
  if (!value) return nlohmann::ordered_json(nullptr);
  return nlohmann::ordered_json(*value);
}

enum class CommandRuns {
  in_place,       // inside the dispatcher, on the thread that delivered the call (the main thread)
  blocking_pool,  // as one job on the blocking pool; the dispatcher returns at once
};

struct CommandEntry {
  std::string name;  // matched exactly, letter case included
  CommandRuns runs = CommandRuns::blocking_pool;
  // False for a command that reads nothing of its call: the arguments are dropped unread.
  bool reads_arguments = true;
  // Replaces the pool's text when the job throws or is cancelled (the session commands say
  // only that the credential store is unavailable).
  std::optional<std::string> job_failure_text;
  CommandBody body;
};

// A body over decoded arguments: `body(values...)` is called only when every decoder in order
// succeeded; the first failure is the answer.
template <class Body, class... Decoders>
[[nodiscard]] CommandBody with_arguments(Body body, Decoders... decoders) {
  return [body = std::move(body), decoders...](const CommandCall& call) -> CommandResult {
    auto values = decode_arguments(call, decoders...);
    if (!values) return std::unexpected(std::move(values.error()));
    return std::apply(body, std::move(*values));
  };
}

class CommandTable {
 public:
  CommandTable() = default;
  // Throws std::invalid_argument for a repeated name (a table is built once, at start).
  explicit CommandTable(std::vector<CommandEntry> entries);

  [[nodiscard]] const CommandEntry* find(std::string_view name) const;
  [[nodiscard]] std::size_t size() const { return specs_.size(); }

 private:
  std::map<std::string, CommandEntry, std::less<>> specs_;
};

}  // namespace vesk::shell
