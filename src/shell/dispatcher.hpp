#pragma once
// The command dispatcher: every call of an application command from the page comes here.
// In-place commands are decoded, run and answered on the calling thread; every other command
// is moved whole (arguments, application handle, reply) into one job on the blocking pool,
// which decodes, runs and answers it. Every call it takes is answered exactly once. Holds no
// state between calls and takes no lock; thread-safe.

#include <string>
#include <string_view>

#include "common/blocking_pool.hpp"
#include "shell/command_entry.hpp"
#include "webshell/invocation.hpp"

namespace vesk::shell {

class Dispatcher {
 public:
  // Both must outlive every call handed to this dispatcher.
  Dispatcher(const CommandTable& table, BlockingPool& pool) : table_(table), pool_(pool) {}

  // True when the name is in the table (the call has been or will be answered); false, with
  // the call untouched, for any other name.
  bool dispatch(webshell::Invocation& call) const;

 private:
  const CommandTable& table_;
  BlockingPool& pool_;
};

// The production table on the process-wide blocking pool. Installed as the shell's handler.
bool dispatch_invoke(webshell::Invocation& call);

// "Command {name} not found", the rejection of a name no handler knows.
[[nodiscard]] std::string command_not_found_text(std::string_view name);

}  // namespace vesk::shell
