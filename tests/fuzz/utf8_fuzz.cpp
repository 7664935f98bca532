// Lossy decoding always yields valid UTF-8 and leaves valid input unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = vesk::decode_utf8_lossy(bytes);
  if (!vesk::is_valid_utf8(decoded)) {
    std::abort();
  }
  if (vesk::is_valid_utf8(bytes) != (decoded == bytes)) {
    std::abort();
  }
  return 0;
}
