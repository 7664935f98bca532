// The mod pack manifest reader never crashes; whatever it reads passes through the pack rules
// without harm and comes back equal from its receipt text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "install/managed_pack_rules.hpp"
#include "install/pack_manifest.hpp"
#include "install/pack_revision.hpp"
#include "install/server_pack_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::install;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = read_mod_manifest(text);
  if (!manifest) {
    if (manifest.error().find(" at line ") == std::string::npos) {
      std::abort();
    }
    return 0;
  }
  (void)validate_pack_manifest(*manifest);
  (void)validate_server_pack(*manifest);
  (void)parse_pack_revision(manifest->version);
  const auto again = read_mod_manifest(write_mod_manifest(*manifest));
  if (!again || *again != *manifest) {
    std::abort();
  }
  return 0;
}
