#include "common/json_record.hpp"

#include "common/str_cat.hpp"

#include <limits>
#include <utility>
#include <vector>

#include "common/json_unexpected.hpp"

namespace vesk::json {
namespace {

std::string expected_one_of(std::span<const FieldSpec> fields) {
  if (fields.empty()) {
    return "there are no fields";
  }
  if (fields.size() == 1) {
    return str_cat("expected `", fields[0].key, "`");
  }
  if (fields.size() == 2) {
    return str_cat("expected `", fields[0].key, "` or `", fields[1].key, "`");
  }
  std::string out = "expected one of ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out += str_cat(i == 0 ? "" : ", ", "`", fields[i].key, "`");
  }
  return out;
}

std::expected<void, JsonError> read_record_array(JsonCursor& cursor, std::string_view struct_name,
                                                 std::span<const FieldSpec> fields) {
  bool first = true;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const auto more = cursor.next_element(first);
    if (!more) {
      return std::unexpected(more.error());
    }
    if (!*more) {
      return std::unexpected(
          cursor.record_error(']', str_cat("invalid length ", i, ", expected ", struct_name, " with ", fields.size(),
                                           fields.size() == 1 ? " element" : " elements")));
    }
    if (auto decoded = fields[i].decode(cursor); !decoded) {
      return decoded;
    }
  }
  return cursor.end_sequence();
}

std::expected<void, JsonError> read_record_object(JsonCursor& cursor, std::span<const FieldSpec> fields,
                                                  UnknownFields unknown) {
  std::vector<bool> seen(fields.size(), false);
  bool first = true;
  for (;;) {
    auto key = cursor.next_key(first);
    if (!key) {
      return std::unexpected(key.error());
    }
    if (!*key) {
      break;
    }
    std::size_t index = 0;
    while (index < fields.size() && fields[index].key != **key) {
      ++index;
    }
    if (index == fields.size()) {
      if (unknown == UnknownFields::refuse) {
        return std::unexpected(
            cursor.record_error('}', str_cat("unknown field `", **key, "`, ", expected_one_of(fields))));
      }
      if (auto colon = cursor.take_colon(); !colon) {
        return colon;
      }
      if (auto skipped = cursor.skip_value(); !skipped) {
        return skipped;
      }
      continue;
    }
    if (seen[index]) {
      return std::unexpected(cursor.record_error('}', str_cat("duplicate field `", **key, "`")));
    }
    if (auto colon = cursor.take_colon(); !colon) {
      return colon;
    }
    if (auto decoded = fields[index].decode(cursor); !decoded) {
      return decoded;
    }
    seen[index] = true;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].required && !seen[i]) {
      return std::unexpected(cursor.record_error('}', str_cat("missing field `", fields[i].key, "`")));
    }
  }
  return cursor.end_map();
}

std::expected<void, JsonError> peek_value(JsonCursor& cursor, std::optional<char>& peek) {
  peek = cursor.peek_token();
  if (!peek) {
    return std::unexpected(cursor.peek_error("EOF while parsing a value"));
  }
  return {};
}

bool is_integer_type_name(std::string_view name) {
  return name == "u8" || name == "u16" || name == "u32" || name == "u64" || name == "i8" || name == "i16" ||
         name == "i32" || name == "i64";
}

}  // namespace

std::expected<void, JsonError> read_record(JsonCursor& cursor, std::string_view struct_name,
                                           std::span<const FieldSpec> fields, UnknownFields unknown) {
  std::optional<char> peek;
  if (auto ok = peek_value(cursor, peek); !ok) {
    return ok;
  }
  if (*peek != '[' && *peek != '{') {
    return std::unexpected(cursor.invalid_type_here(struct_name));
  }
  if (auto entered = cursor.enter(); !entered) {
    return entered;
  }
  auto result = *peek == '[' ? read_record_array(cursor, struct_name, fields)
                             : read_record_object(cursor, fields, unknown);
  cursor.leave();
  return result;
}

std::expected<void, JsonError> read_record(JsonCursor& cursor, std::string_view struct_name,
                                           std::initializer_list<FieldSpec> fields, UnknownFields unknown) {
  return read_record(cursor, struct_name, std::span<const FieldSpec>(fields.begin(), fields.size()), unknown);
}

std::expected<void, JsonError> read_document(std::string_view text, const ValueDecoder& root, std::size_t max_depth) {
  JsonCursor cursor(text, max_depth);
  if (auto decoded = root(cursor); !decoded) {
    return decoded;
  }
  return cursor.finish();
}

std::expected<void, JsonError> read_sequence(JsonCursor& cursor, const ValueDecoder& element) {
  std::optional<char> peek;
  if (auto ok = peek_value(cursor, peek); !ok) {
    return ok;
  }
  if (*peek != '[') {
    return std::unexpected(cursor.invalid_type_here("a sequence"));
  }
  if (auto entered = cursor.enter(); !entered) {
    return entered;
  }
  auto result = [&]() -> std::expected<void, JsonError> {
    bool first = true;
    for (;;) {
      const auto more = cursor.next_element(first);
      if (!more) {
        return std::unexpected(more.error());
      }
      if (!*more) {
        return cursor.end_sequence();
      }
      if (auto decoded = element(cursor); !decoded) {
        return decoded;
      }
    }
  }();
  cursor.leave();
  return result;
}

namespace {

// A decoder that stores what `read` answers (a JsonCursor reader) into `out`.
template <typename T, typename Reader>
ValueDecoder store(T& out, Reader read) {
  return [&out, read](JsonCursor& c) -> std::expected<void, JsonError> {
    auto value = read(c);
    if (!value) {
      return std::unexpected(value.error());
    }
    out = static_cast<T>(std::move(*value));
    return {};
  };
}

// The same for an optional target: null leaves it empty.
template <typename T, typename Reader>
ValueDecoder store_optional(std::optional<T>& out, Reader read) {
  return [&out, read](JsonCursor& c) -> std::expected<void, JsonError> {
    const auto null = c.take_null();
    if (!null) {
      return std::unexpected(null.error());
    }
    if (*null) {
      out.reset();
      return {};
    }
    auto value = read(c);
    if (!value) {
      return std::unexpected(value.error());
    }
    out = std::move(*value);
    return {};
  };
}

auto read_string(JsonCursor& c) { return c.read_string(); }
auto read_bool(JsonCursor& c) { return c.read_bool(); }

template <typename T>
FieldSpec unsigned_field(std::string_view key, T& out, std::string_view type_name) {
  return {key, true,
          store(out, [type_name](JsonCursor& c) { return c.read_unsigned(std::numeric_limits<T>::max(), type_name); })};
}

}  // namespace

FieldSpec string_field(std::string_view key, std::string& out) { return {key, true, store(out, read_string)}; }

FieldSpec optional_string_field(std::string_view key, std::optional<std::string>& out) {
  return {key, false, store_optional(out, read_string)};
}

FieldSpec bool_field(std::string_view key, bool& out) { return {key, true, store(out, read_bool)}; }

FieldSpec optional_bool_field(std::string_view key, std::optional<bool>& out) {
  return {key, false, store_optional(out, read_bool)};
}

FieldSpec u16_field(std::string_view key, std::uint16_t& out) { return unsigned_field(key, out, "u16"); }

FieldSpec u32_field(std::string_view key, std::uint32_t& out) { return unsigned_field(key, out, "u32"); }

FieldSpec u64_field(std::string_view key, std::uint64_t& out) { return unsigned_field(key, out, "u64"); }

FieldSpec sequence_field(std::string_view key, ValueDecoder element) {
  return {key, true, [element = std::move(element)](JsonCursor& c) { return read_sequence(c, element); }};
}

std::string describe_unexpected(const nlohmann::json& actual) {
  switch (actual.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded: return "null";
    case nlohmann::json::value_t::boolean: return actual.get<bool>() ? "boolean `true`" : "boolean `false`";
    case nlohmann::json::value_t::number_unsigned: return unexpected_unsigned(actual.get<std::uint64_t>());
    case nlohmann::json::value_t::number_integer: return unexpected_signed(actual.get<std::int64_t>());
    case nlohmann::json::value_t::number_float: return unexpected_float(actual.get<double>());
    case nlohmann::json::value_t::string: return unexpected_string(actual.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    case nlohmann::json::value_t::binary: return "byte array";
  }
  return "null";
}

std::string describe_type_mismatch(const nlohmann::json& actual, std::string_view expected) {
  if (is_integer_type_name(expected) && (actual.is_number_integer())) {
    return str_cat("invalid value: ", describe_unexpected(actual), ", expected ", expected);
  }
  return str_cat("invalid type: ", describe_unexpected(actual), ", expected ", expected);
}

std::expected<bool, std::string> value_as_bool(const nlohmann::json& value) {
  if (value.is_boolean()) {
    return value.get<bool>();
  }
  return std::unexpected(describe_type_mismatch(value, "a boolean"));
}

std::expected<std::uint32_t, std::string> value_as_u32(const nlohmann::json& value) {
  if (value.is_number_unsigned() && value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
  }
  if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() >= 0 &&
      value.get<std::int64_t>() <= std::int64_t{std::numeric_limits<std::uint32_t>::max()}) {
    return static_cast<std::uint32_t>(value.get<std::int64_t>());
  }
  return std::unexpected(describe_type_mismatch(value, "u32"));
}

std::expected<std::string, std::string> value_as_string(const nlohmann::json& value) {
  if (value.is_string()) {
    return value.get<std::string>();
  }
  return std::unexpected(describe_type_mismatch(value, "a string"));
}

}  // namespace vesk::json
