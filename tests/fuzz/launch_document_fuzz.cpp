// The signed launch document's reader never crashes and always answers with a positioned
// text; what it accepts passes the launch rules and the address check without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/server_address.hpp"
#include "runtime/server_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::runtime;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = parse_server_manifest(text);
  if (!manifest) {
    if (manifest.error().line == 0 || manifest.error().message.empty()) std::abort();
  } else {
    (void)is_acceptable_server_manifest(*manifest, manifest->slug, manifest->expires_at);
    (void)server_address(manifest->host, manifest->port);
  }
  return 0;
}
