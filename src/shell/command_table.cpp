#include "shell/command_table.hpp"

#include "platform/credential_store.hpp"
#include "shell/runtime_commands.hpp"
#include "shell/vesk_session.hpp"
#include "shell/vesk_update.hpp"

namespace vesk::shell {

const CommandTable& production_command_table() {
  static const CommandTable table = [] {
    std::vector<CommandEntry> entries;
    for (auto& entry : session_commands(platform::system_credential_store())) entries.push_back(std::move(entry));
    for (auto& entry : update_commands()) entries.push_back(std::move(entry));
    for (auto& entry : runtime_commands()) entries.push_back(std::move(entry));
    return CommandTable(std::move(entries));
  }();
  return table;
}

}  // namespace vesk::shell
