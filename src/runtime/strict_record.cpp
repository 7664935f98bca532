#include "runtime/strict_record.hpp"

#include <utility>

#include "common/json_reader.hpp"

namespace vesk::runtime {

std::expected<void, json::JsonError> read_strict_record(std::string_view text, std::string_view struct_name,
                                                        std::initializer_list<json::FieldSpec> fields) {
  // The record reader skips ignored members unseen; the strict reader sees every key.
  if (auto strict = json::read_json(text); !strict) {
    return std::unexpected(std::move(strict.error()));
  }
  return json::read_document(text, [&](json::JsonCursor& cursor) {
    return json::read_record(cursor, struct_name, fields, json::UnknownFields::ignore);
  });
}

}  // namespace vesk::runtime
