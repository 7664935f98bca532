#include "common/os_error_text.hpp"

namespace vesk {

std::string os_error_text(int code) { return os_error_text(std::error_code(code, std::system_category())); }

std::string os_error_text(const std::error_code& error) {
  return error.message() + " (os error " + std::to_string(error.value()) + ")";
}

}  // namespace vesk
