#pragma once
// A named point before each file-system change of the mods transaction. Production sets
// no hook, so a step costs one atomic load. The crash tests' helper program sets a hook
// that ends the process at a chosen step, which proves the transaction can be recovered
// from a death at any of its changes.
//
// Thread-safety: the hook is held in an atomic; set it before an installation starts.

#include <string_view>

namespace vesk::install {

// Called on the thread that is about to make the change; may end the process.
using FileStepHook = void (*)(std::string_view step);

void set_file_step_hook(FileStepHook hook);

// Calls the hook, if any, with the step's name.
void file_step(std::string_view step);

}  // namespace vesk::install
