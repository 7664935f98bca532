#pragma once
// The file-system plugin: "plugin:fs|mkdir", "read_dir", "stat" and "read_file", each
// admitted only inside its grant's scope. Symbolic links are resolved before the scope
// is tested, so a link inside the folder cannot lead out of it. The work runs on a pool
// of blocking threads; the plugin object itself is used on the main thread.

#include <cstdint>
#include <memory>

#include "common/blocking_pool.hpp"
#include "webshell/plugin.hpp"

namespace vesk::webshell {

// The most one read_file call reads (and holds): above the largest file the page reads, a
// 30 MiB background picture.
inline constexpr std::uint64_t fs_read_file_cap_bytes = std::uint64_t{32} * 1024 * 1024;

class FsPlugin final : public Plugin {
 public:
  FsPlugin();
  ~FsPlugin() override;
  [[nodiscard]] std::string_view name() const override { return "fs"; }
  bool handle(std::string_view command, const CommandScope* scope, Invocation& call) override;

 private:
  std::unique_ptr<BlockingPool> pool_;
};

// The commands' bodies, run synchronously (the plugin runs them on its pool). Exposed for tests.
void run_fs_command(std::string_view command, const CommandScope* scope, Invocation& call);

}  // namespace vesk::webshell
