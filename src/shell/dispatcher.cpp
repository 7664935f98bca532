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

void run_in_place(const CommandSpec& spec, webshell::Invocation& call) {
  CommandResult result;
  try {
    result = spec.body(view_of(call));
  } catch (const std::exception& error) {
    // No exception crosses the command boundary; the main thread must go on.
    result = std::unexpected("command " + spec.name + " failed: " + error.what());
  } catch (...) {
    result = std::unexpected("command " + spec.name + " failed");
  }
  answer(call.reply, std::move(result));
}

void spawn(const CommandSpec& spec, webshell::Invocation& call, BlockingPool& pool) {
  auto owned = std::make_shared<webshell::Invocation>(std::move(call));
  if (!spec.reads_arguments) owned->payload = nlohmann::json::object();
  pool.submit([body = spec.body, owned]() { return body(view_of(*owned)); },
              [owned, failure_text = spec.job_failure_text](std::expected<CommandResult, std::string> outcome) {
                if (outcome) {
                  answer(owned->reply, std::move(*outcome));
                } else {
                  owned->reply.reject(failure_text ? *failure_text : std::move(outcome.error()));
                }
              });
}

}  // namespace

bool Dispatcher::dispatch(webshell::Invocation& call) const {
  const CommandSpec* spec = table_.find(call.command);
  if (spec == nullptr) return false;
  if (spec->runs == CommandRuns::in_place) {
    run_in_place(*spec, call);
  } else {
    spawn(*spec, call, pool_);
  }
  return true;
}

bool dispatch_invoke(webshell::Invocation& call) {
  static const Dispatcher dispatcher(production_command_table(), shared_blocking_pool());
  return dispatcher.dispatch(call);
}

std::string command_not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace vesk::shell
