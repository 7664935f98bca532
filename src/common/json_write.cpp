#include "common/json_write.hpp"

namespace vesk::json {
namespace {

template <typename Json>
std::string dump(const Json& value, int indent) {
  // Replacing bad bytes instead of throwing keeps writing infallible.
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string to_pretty_json(const nlohmann::json& value) { return dump(value, 2); }

std::string to_pretty_json(const nlohmann::ordered_json& value) { return dump(value, 2); }

std::string to_compact_json(const nlohmann::json& value) { return dump(value, -1); }

std::string to_compact_json(const nlohmann::ordered_json& value) { return dump(value, -1); }

}  // namespace vesk::json
