// Runs one mods transaction step in its own process and, when asked, dies at the N-th
// file-system change with _exit (no clean-up, like a crash). The crash tests start it
// once per step and then check what the next run recovers.
//
//   mods_crash_helper install ROOT MANIFEST_FILE CORE_API_ORIGIN CRASH_AT
//   mods_crash_helper finish  ROOT CRASH_AT
//
// CRASH_AT 0 never crashes. Prints "steps N" (the changes announced) when the run
// ends; exits 0 on success, 1 with the error on stderr, 2 on bad arguments and
// crash_exit_code when it crashed.

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "install/file_step_hook.hpp"
#include "install/metadata_files.hpp"
#include "install/mods_transaction.hpp"
#include "install/pack_manifest.hpp"

namespace {

constexpr int crash_exit_code = 86;
std::atomic<unsigned long> steps{0};
unsigned long crash_at = 0;

void count_step(std::string_view step) {
  const auto number = steps.fetch_add(1) + 1;
  if (number == crash_at) {
    std::fprintf(stderr, "crash at step %lu (%.*s)\n", number, static_cast<int>(step.size()), step.data());
    ::_exit(crash_exit_code);
  }
}

int report(const std::expected<void, std::string>& result) {
  std::printf("steps %lu\n", steps.load());
  if (!result) {
    std::fprintf(stderr, "%s\n", result.error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vesk::install;
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "install" && argc == 6) {
    crash_at = std::strtoul(argv[5], nullptr, 10);
    auto text = read_whole_file(argv[3]);
    if (!text) return 2;
    auto manifest = read_mod_manifest(*text);
    if (!manifest) return 2;
    ModsTransactionOptions options;
    options.core_api_origin = argv[4];
    set_file_step_hook(count_step);
    return report(install_managed_pack(argv[2], *manifest, std::nullopt, false, options));
  }
  if (mode == "finish" && argc == 4) {
    crash_at = std::strtoul(argv[3], nullptr, 10);
    set_file_step_hook(count_step);
    return report(finish_mods_transaction(argv[2]));
  }
  std::fprintf(stderr, "usage: mods_crash_helper install ROOT MANIFEST ORIGIN CRASH_AT | finish ROOT CRASH_AT\n");
  return 2;
}
