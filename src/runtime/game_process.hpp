#pragma once
// Starting the prepared game: Java with the cleared environment, the game folder as working
// folder and three pipes; a reader thread for each output pipe (output_capture.hpp); then
// the arguments over standard input. Runs on the caller's thread (the play command's worker,
// holding the session lock); thread-safe.

#include <expected>
#include <string>
#include <string_view>

#include "platform/environment.hpp"
#include "runtime/child_process_guard.hpp"
#include "runtime/game_launch.hpp"

namespace vesk::runtime {

inline constexpr std::string_view missing_game_output_text = "Chybí výstup hry";
inline constexpr std::string_view missing_game_error_output_text = "Chybí chybový výstup hry";
inline constexpr std::string_view missing_launcher_input_text = "Launcher input is unavailable.";

// The running child; on any failure after the spawn the child is dropped (killed and
// waited for) and readers already started end when their pipe closes. `env` is the
// launcher's own environment, from which the kept variables are copied.
[[nodiscard]] std::expected<ChildProcessGuard, std::string> start_game_process(
    const GameLaunch& launch, std::string_view access_token, const platform::EnvLookup& env = platform::process_env);

}  // namespace vesk::runtime
