#include "install/pack_manifest.hpp"

#include <array>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "common/json_write.hpp"
#include "routines/error_text.hpp"

namespace vesk::install {

namespace {

// Reads a record that refuses unknown keys into a fresh value, so a failure leaves `out`
// as it was.
template <typename Record, typename FieldsOf>
std::expected<void, json::JsonError> read_strict_record(json::JsonCursor& cursor, std::string_view struct_name,
                                                        Record& out, FieldsOf fields_of) {
  Record record;
  const auto fields = fields_of(record);
  auto read = json::read_record(cursor, struct_name, std::span<const json::FieldSpec>(fields),
                                json::UnknownFields::refuse);
  if (read) {
    out = std::move(record);
  }
  return read;
}

nlohmann::ordered_json optional_text(const std::optional<std::string>& text) {
  return text ? nlohmann::ordered_json(*text) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::expected<void, json::JsonError> read_mod_entry(json::JsonCursor& cursor, ModEntry& out) {
  return read_strict_record(cursor, "struct ModEntry", out, [](ModEntry& entry) {
    return std::array{
        json::string_field("filename", entry.filename),
        json::string_field("url", entry.url),
        json::optional_string_field("sha512", entry.sha512),
        json::optional_string_field("sha256", entry.sha256),
        json::u64_field("size", entry.size),
    };
  });
}

json::FieldSpec mod_entry_list_field(std::string_view key, std::vector<ModEntry>& out) {
  return json::sequence_field(key, [&out](json::JsonCursor& cursor) -> std::expected<void, json::JsonError> {
    ModEntry entry;
    if (auto read = read_mod_entry(cursor, entry); !read) {
      return read;
    }
    out.push_back(std::move(entry));
    return {};
  });
}

std::expected<void, json::JsonError> read_mod_manifest_record(json::JsonCursor& cursor, ModManifest& out) {
  return read_strict_record(cursor, "struct ModManifest", out, [](ModManifest& manifest) {
    return std::array{
        json::string_field("version", manifest.version),
        json::string_field("minecraftVersion", manifest.minecraft_version),
        json::string_field("fabricVersion", manifest.fabric_version),
        json::bool_field("testOnly", manifest.test_only),
        mod_entry_list_field("files", manifest.files),
    };
  });
}

std::expected<ModManifest, std::string> read_mod_manifest(std::string_view json_text) {
  ModManifest manifest;
  auto read = json::read_document(
      json_text, [&manifest](json::JsonCursor& cursor) { return read_mod_manifest_record(cursor, manifest); });
  if (!read) {
    return std::unexpected(routines::json_error_text(read.error()));
  }
  return manifest;
}

std::string write_mod_manifest(const ModManifest& manifest) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const auto& entry : manifest.files) {
    nlohmann::ordered_json item = nlohmann::ordered_json::object();
    item["filename"] = entry.filename;
    item["url"] = entry.url;
    item["sha512"] = optional_text(entry.sha512);
    item["sha256"] = optional_text(entry.sha256);
    item["size"] = entry.size;
    files.push_back(std::move(item));
  }
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  root["version"] = manifest.version;
  root["minecraftVersion"] = manifest.minecraft_version;
  root["fabricVersion"] = manifest.fabric_version;
  root["testOnly"] = manifest.test_only;
  root["files"] = std::move(files);
  return json::to_pretty_json(root);
}

}  // namespace vesk::install
