#include "routines/json_fields.hpp"

namespace vesk::routines {
namespace {

const nlohmann::json* member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

}  // namespace

std::expected<std::string_view, std::string> required_str(const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* found = member(value, key);
  if (found == nullptr || !found->is_string()) return std::unexpected("Chybí metadata: " + std::string(key));
  return std::string_view(found->get_ref<const nlohmann::json::string_t&>());
}

std::expected<std::reference_wrapper<const nlohmann::json::array_t>, std::string> required_array(
    const nlohmann::json& value, std::string_view key) {
  const nlohmann::json* found = member(value, key);
  if (found == nullptr || !found->is_array()) return std::unexpected("Chybí seznam: " + std::string(key));
  return std::cref(found->get_ref<const nlohmann::json::array_t&>());
}

}  // namespace vesk::routines
