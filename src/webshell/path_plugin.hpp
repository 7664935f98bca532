#pragma once
// The path plugin: "plugin:path|resolve_directory" (a base folder code to its path) and
// "plugin:path|join". Answers at once on the calling (main) thread.

#include "webshell/plugin.hpp"

namespace vesk::webshell {

class PathPlugin final : public Plugin {
 public:
  [[nodiscard]] std::string_view name() const override { return "path"; }
  bool handle(std::string_view command, const CommandScope* scope, Invocation& call) override;
};

}  // namespace vesk::webshell
