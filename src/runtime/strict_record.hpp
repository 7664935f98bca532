#pragma once
// The record reading of the Core API's answers: one record as the whole document (an object
// with unknown members ignored, or the array of its values), and a key repeated in any
// object of it refused, also one the record itself ignores. Pure function; thread-safe.

#include <expected>
#include <initializer_list>
#include <string_view>

#include "common/json_error.hpp"
#include "common/json_record.hpp"

namespace vesk::runtime {

// `struct_name` as in "struct GameCredentials".
[[nodiscard]] std::expected<void, json::JsonError> read_strict_record(std::string_view text,
                                                                      std::string_view struct_name,
                                                                      std::initializer_list<json::FieldSpec> fields);

}  // namespace vesk::runtime
