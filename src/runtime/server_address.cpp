#include "runtime/server_address.hpp"

#include <algorithm>

#include "common/str_cat.hpp"

namespace vesk::runtime {
namespace {

bool is_host_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '.';
}

}  // namespace

std::expected<std::string, std::string> server_address(std::string_view host, std::uint16_t port) {
  if (port == 0 || host.size() >= 254 || host.find('.') == std::string_view::npos ||
      !std::ranges::all_of(host, is_host_char)) {
    return std::unexpected(std::string(invalid_server_address_text));
  }
  return str_cat(host, ':', port);
}

}  // namespace vesk::runtime
