// Decoding accepts only canonical text: whatever it accepts encodes back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = vesk::base64_decode(text);
  if (decoded && vesk::base64_encode(*decoded) != text) {
    std::abort();
  }
  const auto round = vesk::base64_decode(vesk::base64_encode(text));
  if (!round || std::string_view(reinterpret_cast<const char*>(round->data()), round->size()) != text) {
    std::abort();
  }
  return 0;
}
