// The strict reader never crashes, and what it accepts survives a write and a second read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/json_reader.hpp"
#include "common/json_write.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto value = vesk::json::read_json(text, 16);
  if (!value) {
    if (value.error().line == 0 || value.error().message.empty()) {
      std::abort();
    }
    return 0;
  }
  const auto again = vesk::json::read_json(vesk::json::to_compact_json(*value), 16);
  if (!again || *again != *value) {
    std::abort();
  }
  if (vesk::json::read_json(vesk::json::to_pretty_json(*value), 16) != again) {
    std::abort();
  }
  return 0;
}
