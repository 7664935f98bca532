#include "install/optional_text_file.hpp"

#include <fcntl.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "common/utf8.hpp"
#include "install/file_handle.hpp"

namespace vesk::install {

std::expected<std::optional<std::string>, std::string> read_optional_text_file(const std::filesystem::path& path) {
  FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) {
      return std::optional<std::string>();
    }
    return std::unexpected(last_io_error_text());
  }
  std::string text;
  std::array<std::uint8_t, 65536> buffer{};
  for (;;) {
    auto n = file.read_some(buffer);
    if (!n) {
      return std::unexpected(std::move(n.error()));
    }
    if (*n == 0) {
      break;
    }
    text.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
  if (!is_valid_utf8(text)) {
    return std::unexpected(std::string("stream did not contain valid UTF-8"));
  }
  return std::optional<std::string>(std::move(text));
}

}  // namespace vesk::install
