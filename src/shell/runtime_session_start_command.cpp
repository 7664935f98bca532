#include "routines/runtime_root.hpp"
#include "runtime/test_session.hpp"
#include "shell/runtime_commands.hpp"

namespace vesk::shell {

CommandEntry runtime_session_start_command() {
  return CommandEntry{"runtime_session_start", CommandRuns::in_place, true, std::nullopt,
                      with_arguments(
                          [](const webshell::AppHandle& app, bool fail) -> CommandResult {
                            // The root's failure is answered only once the busy flag is taken.
                            auto session = runtime::runtime_session_start(routines::runtime_root(app.app_data_dir),
                                                                          fail);
                            if (!session) return std::unexpected(std::move(session.error()));
                            return runtime::game_session_json(*session);
                          },
                          arg::app, arg::boolean("fail"))};
}

}  // namespace vesk::shell
