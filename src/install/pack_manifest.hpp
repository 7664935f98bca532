#pragma once
// The two records of a mod pack: `ModManifest` (one pack) and `ModEntry` (one file of it), their
// strict JSON reading and the receipt text they are written as. Plain values and pure functions,
// thread-safe.
//
// Reading refuses unknown keys in both records (also where an enclosing document ignores its own),
// repeated keys, wrong types and missing required members, with the record reader's messages and
// " at line L column C". Texts are kept exactly as read. Which values are acceptable is the
// business of the pack rules, not of these records.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json_cursor.hpp"
#include "common/json_error.hpp"
#include "common/json_record.hpp"

namespace vesk::install {

struct ModEntry {
  std::string filename;               // name inside the mods folder
  std::string url;                    // absolute https URL or a Core API path beginning with "/"
  std::optional<std::string> sha512;  // hex text as given; absent when missing or null
  std::optional<std::string> sha256;  // hex text as given; absent when missing or null
  std::uint64_t size = 0;             // bytes

  bool operator==(const ModEntry&) const = default;
};

struct ModManifest {
  std::string version;
  std::string minecraft_version;  // JSON "minecraftVersion"
  std::string fabric_version;     // JSON "fabricVersion"; empty for a vanilla server pack
  bool test_only = false;         // JSON "testOnly"
  std::vector<ModEntry> files;

  bool operator==(const ModManifest&) const = default;
};

// One whole document (a response body or a file's content). Failure: the reader's text with its
// position.
[[nodiscard]] std::expected<ModManifest, std::string> read_mod_manifest(std::string_view json_text);

// Decoders for records nested in other documents (the launch document's file list).
[[nodiscard]] std::expected<void, json::JsonError> read_mod_entry(json::JsonCursor& cursor, ModEntry& out);
[[nodiscard]] std::expected<void, json::JsonError> read_mod_manifest_record(json::JsonCursor& cursor, ModManifest& out);
// A required array field of entries, appended to `out` in order.
[[nodiscard]] json::FieldSpec mod_entry_list_field(std::string_view key, std::vector<ModEntry>& out);

// The receipt text: keys in declared order, every key written (absent digests as null), two-space
// indentation, no line break after the last brace.
[[nodiscard]] std::string write_mod_manifest(const ModManifest& manifest);

}  // namespace vesk::install
