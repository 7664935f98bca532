#include "common/json_reader.hpp"

#include "common/json_cursor.hpp"

namespace vesk::json {

std::expected<nlohmann::json, JsonError> read_json(std::string_view text, std::size_t max_depth) {
  JsonCursor cursor(text, max_depth);
  auto value = cursor.read_value();
  if (!value) {
    return value;
  }
  if (auto end = cursor.finish(); !end) {
    return std::unexpected(end.error());
  }
  return value;
}

}  // namespace vesk::json
