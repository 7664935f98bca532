#pragma once
// The game runtime's commands as entries of the command table: status, prepare, RAM setting,
// test installer, launch check, Java probe, play and session stop on the blocking pool;
// session start, session status, install progress and selected version answered in place.
// The bodies live in the runtime; these entries decode the arguments, resolve the runtime root
// and shape the answers. Built once; thread-safe.

#include <vector>

#include "shell/command_entry.hpp"

namespace vesk::shell {

[[nodiscard]] std::vector<CommandEntry> runtime_commands();

// runtime_session_start on its own (its body's header is kept apart from the others').
[[nodiscard]] CommandEntry runtime_session_start_command();

}  // namespace vesk::shell
