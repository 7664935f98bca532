#include "shell/dispatcher.hpp"

#include <exception>
#include <memory>

#include "shell/command_table.hpp"

namespace vesk::shell {

namespace {

void answer(webshell::Reply& reply, CommandResult result) {
  if (result) {
    reply.resolve(*result);  // a serialiser failure rejects with its text
  } else {
    reply.reject(std::move(result.error()));
  }
}

CommandCall view_of(const webshell::Invocation& call) { return CommandCall{call.command, &call.payload, &call.app}; }

void run_in_place(const CommandEntry& entry, webshell::Invocation& call) {
  CommandResult result;
  try {
    result = entry.body(view_of(call));
  } catch (const std::exception& error) {
    // No exception crosses the command boundary; the main thread must go on.
    result = std::unexpected("command " + entry.name + " failed: " + error.what());
  } catch (...) {
    result = std::unexpected("command " + entry.name + " failed");
  }
  answer(call.reply, std::move(result));
}

void spawn(const CommandEntry& entry, webshell::Invocation& call, BlockingPool& pool) {
  auto owned = std::make_shared<webshell::Invocation>(std::move(call));
  if (!entry.reads_arguments) owned->payload = nlohmann::json::object();
  pool.submit([body = entry.body, owned]() { return body(view_of(*owned)); },
              [owned, failure_text = entry.job_failure_text](std::expected<CommandResult, std::string> outcome) {
                if (outcome) {
                  answer(owned->reply, std::move(*outcome));
                } else if (failure_text) {
                  owned->reply.reject(*failure_text);
                } else {
                  owned->reply.reject(std::move(outcome.error()));
                }
              });
}

}  // namespace

bool Dispatcher::dispatch(webshell::Invocation& call) const {
  const CommandEntry* entry = table_.find(call.command);
  if (entry == nullptr) return false;
  if (entry->runs == CommandRuns::in_place) {
    run_in_place(*entry, call);
  } else {
    spawn(*entry, call, pool_);
  }
  return true;
}

bool dispatch_invoke(webshell::Invocation& call) {
  static const Dispatcher dispatcher(production_command_table(), shared_blocking_pool());
  return dispatcher.dispatch(call);
}

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace vesk::shell
