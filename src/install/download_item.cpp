#include "install/download_item.hpp"

#include "install/file_digest.hpp"
#include "routines/json_fields.hpp"
#include "routines/safe_join.hpp"

namespace vesk::install {
namespace {

const nlohmann::json& null_json() {
  static const nlohmann::json null_value;
  return null_value;
}

}  // namespace

std::optional<std::uint64_t> as_unsigned(const nlohmann::json* value) {
  if (value == nullptr) {
    return std::nullopt;
  }
  if (value->is_number_unsigned()) {
    return value->get<std::uint64_t>();
  }
  if (value->is_number_integer() && value->get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value->get<std::int64_t>());
  }
  return std::nullopt;
}

std::optional<std::uint64_t> unsigned_member(const nlohmann::json& entry, std::string_view key) {
  return as_unsigned(find_member_at(entry, "/" + std::string(key)));
}

const std::string* string_member(const nlohmann::json& entry, std::string_view key) {
  const auto& value = member_at(entry, "/" + std::string(key));
  return value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
}

const nlohmann::json* find_member_at(const nlohmann::json& value, std::string_view pointer) {
  // Walks object members only; the keys used here never hold '/' or '~'.
  const nlohmann::json* current = &value;
  std::size_t start = 1;
  while (start <= pointer.size()) {
    const auto slash = pointer.find('/', start);
    const auto key = pointer.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!current->is_object()) {
      return nullptr;
    }
    const auto found = current->find(key);
    if (found == current->end()) {
      return nullptr;
    }
    current = &*found;
    if (slash == std::string_view::npos) {
      break;
    }
    start = slash + 1;
  }
  return current;
}

const nlohmann::json& member_at(const nlohmann::json& value, std::string_view pointer) {
  const auto* found = find_member_at(value, pointer);
  return found != nullptr ? *found : null_json();
}

std::expected<DownloadEntry, std::string> read_entry_digest(const nlohmann::json& entry,
                                                            std::string_view missing_size_text) {
  const auto sha1 = routines::required_str(entry, "sha1");
  if (!sha1) {
    return std::unexpected(sha1.error());
  }
  const auto size = unsigned_member(entry, "size");
  if (!size) {
    return std::unexpected(std::string(missing_size_text));
  }
  return DownloadEntry{.url = {}, .sha1 = *sha1, .size = *size};
}

std::expected<DownloadEntry, std::string> read_download_entry(const nlohmann::json& entry,
                                                              std::string_view missing_size_text) {
  const auto url = routines::required_str(entry, "url");
  if (!url) {
    return std::unexpected(url.error());
  }
  auto fields = read_entry_digest(entry, missing_size_text);
  if (fields) {
    fields->url = *url;
  }
  return fields;
}

std::expected<DownloadItem, std::string> parse_download_descriptor(std::string_view path, const nlohmann::json& entry) {
  const auto fields = read_download_entry(entry, "Download size missing");
  if (!fields) {
    return std::unexpected(fields.error());
  }
  return DownloadItem{std::string(path), std::string(fields->url), std::string(fields->sha1), fields->size};
}

std::expected<std::filesystem::path, std::string> check_download_entry(const std::filesystem::path& root,
                                                                       std::string_view rel,
                                                                       const nlohmann::json& entry) {
  return check_download_entry(
      root, rel, entry,
      [](const std::filesystem::path& path, std::string_view digest, std::optional<std::uint64_t> size) {
        return file_matches_digest(path, digest, size);
      });
}

std::expected<std::filesystem::path, std::string> check_download_entry(const std::filesystem::path& root,
                                                                       std::string_view rel,
                                                                       const nlohmann::json& entry,
                                                                       const DigestMatcher& matches) {
  auto path = routines::safe_join(root, rel);
  if (!path) {
    return std::unexpected(path.error());
  }
  const auto fields = read_entry_digest(entry, "Chybí velikost souboru");
  if (!fields) {
    return std::unexpected(fields.error());
  }
  if (!matches(*path, fields->sha1, fields->size)) {
    return std::unexpected("Chybí nebo je poškozený soubor: " + std::string(rel) + ". Spusť opravu instalace.");
  }
  return std::move(*path);
}

}  // namespace vesk::install
