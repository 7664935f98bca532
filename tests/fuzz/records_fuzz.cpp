// The readers of the Core API's records never crash and always answer with a positioned text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/game_credentials.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::runtime;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto credentials = parse_game_credentials(text);
  if (!credentials) {
    if (credentials.error().line == 0 || credentials.error().message.empty()) std::abort();
    return 0;
  }
  (void)game_credentials_valid(*credentials);
  return 0;
}
