#include "common/json_error.hpp"

#include "common/str_cat.hpp"

namespace vesk::json {

std::string JsonError::text() const {
  if (line == 0) {
    return message;
  }
  return str_cat(message, " at line ", line, " column ", column);
}

}  // namespace vesk::json
