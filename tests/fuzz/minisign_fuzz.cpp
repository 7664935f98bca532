// Key and signature parsing never crashes on any text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto key = vesk::MinisignPublicKey::parse(text);
  const auto signature = vesk::MinisignSignature::parse(text);
  if (key && signature) {
    (void)vesk::verify_minisign(*key, *signature, {data, size});
  }
  if (signature) {
    (void)vesk::signed_version(*signature);
  }
  return 0;
}
