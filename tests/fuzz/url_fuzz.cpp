// Whatever the parser accepts serialises to an href that parses back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const auto base = vesk::url::Url::parse("https://user@example.com:8080/a/b?q#f");
  for (const vesk::url::Url* against : {static_cast<const vesk::url::Url*>(nullptr), &*base}) {
    const auto parsed = vesk::url::Url::parse(text, against);
    if (!parsed) continue;
    (void)parsed->origin_text();  // a blob URL's origin parses its path once more
    const auto again = vesk::url::Url::parse(parsed->href());
    if (!again || again->href() != parsed->href()) std::abort();
  }
  return 0;
}
