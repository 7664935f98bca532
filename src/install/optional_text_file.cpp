#include "install/optional_text_file.hpp"

#include "common/utf8.hpp"
#include "platform/regular_file.hpp"

namespace vesk::install {

std::expected<std::optional<std::string>, std::string> read_optional_text_file(const std::filesystem::path& path,
                                                                               std::uint64_t cap_bytes,
                                                                               std::string_view too_large_text) {
  auto text = platform::read_regular_file(path, cap_bytes, platform::FileLinks::refuse);
  if (!text) {
    switch (text.error().kind) {
      case platform::ReadFailureKind::not_found: return std::optional<std::string>();
      case platform::ReadFailureKind::too_large: return std::unexpected(std::string(too_large_text));
      default: return std::unexpected(text.error().text());
    }
  }
  if (!is_valid_utf8(*text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return std::optional<std::string>(std::move(*text));
}

}  // namespace vesk::install
