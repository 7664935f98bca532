#include "shell/command_table.hpp"

#include "platform/credential_store.hpp"
#include "shell/runtime_commands.hpp"
#include "shell/vesk_session.hpp"
#include "shell/vesk_update.hpp"

namespace vesk::shell {

const CommandTable& production_command_table() {
  static const CommandTable table = [] {
    std::vector<CommandSpec> specs;
    for (auto& spec : session_commands(platform::system_credential_store())) specs.push_back(std::move(spec));
    for (auto& spec : update_commands()) specs.push_back(std::move(spec));
    for (auto& spec : runtime_commands()) specs.push_back(std::move(spec));
    return CommandTable(std::move(specs));
  }();
  return table;
}

}  // namespace vesk::shell
