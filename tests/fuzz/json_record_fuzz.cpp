// Record decoding (object and array forms, nested lists of records) never crashes and always
// answers with a positioned text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_record.hpp"

namespace {

struct Entry {
  std::string name;
  std::optional<std::string> digest;
  std::uint64_t size = 0;
  std::uint16_t port = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk::json;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string version;
  std::optional<bool> flag;
  std::vector<Entry> entries;
  const auto result = read_document(
      text,
      [&](JsonCursor& cursor) {
        return read_record(
            cursor, "struct Outer",
            {string_field("version", version), optional_bool_field("flag", flag),
             sequence_field("files",
                            [&](JsonCursor& c) {
                              Entry e;
                              auto r = read_record(
                                  c, "struct Entry",
                                  {string_field("name", e.name), optional_string_field("digest", e.digest),
                                   u64_field("size", e.size), u16_field("port", e.port)},
                                  UnknownFields::refuse);
                              entries.push_back(std::move(e));
                              return r;
                            })},
            UnknownFields::ignore);
      },
      16);
  if (!result && (result.error().line == 0 || result.error().message.empty())) {
    std::abort();
  }
  return 0;
}
