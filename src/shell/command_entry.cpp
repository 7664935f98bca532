#include "shell/command_entry.hpp"

#include <stdexcept>

namespace vesk::shell {

CommandTable::CommandTable(std::vector<CommandEntry> entries) {
  for (auto& entry : entries) {
    std::string name = entry.name;
    if (!specs_.emplace(name, std::move(entry)).second) {
      throw std::invalid_argument("command " + name + " is listed twice");
    }
  }
}

const CommandEntry* CommandTable::find(std::string_view name) const {
  const auto found = specs_.find(name);
  return found == specs_.end() ? nullptr : &found->second;
}

}  // namespace vesk::shell
