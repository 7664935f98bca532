#include "shell/command_spec.hpp"

#include <stdexcept>

namespace vesk::shell {

CommandTable::CommandTable(std::vector<CommandSpec> specs) {
  for (auto& spec : specs) {
    std::string name = spec.name;
    if (!specs_.emplace(name, std::move(spec)).second) {
      throw std::invalid_argument("command " + name + " is listed twice");
    }
  }
}

const CommandSpec* CommandTable::find(std::string_view name) const {
  const auto found = specs_.find(name);
  return found == specs_.end() ? nullptr : &found->second;
}

}  // namespace vesk::shell
