#include "runtime/launch_arguments.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "routines/error_text.hpp"

namespace vesk::runtime {

namespace {

void append_be32(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>((value >> 24) & 0xff));
  out.push_back(static_cast<char>((value >> 16) & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
  out.push_back(static_cast<char>(value & 0xff));
}

bool arguments_fit(std::span<const std::string> arguments) {
  if (arguments.empty() || arguments.size() > max_game_arguments) return false;
  for (const std::string& argument : arguments)
    if (argument.size() > max_game_argument_bytes) return false;
  return true;
}

std::expected<void, std::string> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(routines::io_error_text(std::error_code(errno, std::system_category())));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

}  // namespace

std::string encode_launch_arguments(std::span<const std::string> arguments) {
  std::string out;
  append_be32(out, static_cast<std::uint32_t>(arguments.size()));
  for (const std::string& argument : arguments) {
    append_be32(out, static_cast<std::uint32_t>(argument.size()));
    out.append(argument);
  }
  return out;
}

std::expected<void, std::string> write_launch_arguments(int fd, std::span<const std::string> arguments) {
  std::expected<void, std::string> result;
  if (!arguments_fit(arguments)) {
    result = std::unexpected(std::string(invalid_game_arguments_text));
  } else {
    // One buffer, so a failure can only happen at a write, never half-way through a length.
    result = write_all(fd, encode_launch_arguments(arguments));
  }
  ::close(fd);
  return result;
}

}  // namespace vesk::runtime
