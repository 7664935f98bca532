#pragma once
// The application's command table, fixed at build time. A command joins the table here when its
// body exists; a name not in it is answered "Command {name} not found". Built once; thread-safe.

#include "shell/command_entry.hpp"

namespace vesk::shell {

[[nodiscard]] const CommandTable& production_command_table();

}  // namespace vesk::shell
