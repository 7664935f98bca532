#include "install/download_item.hpp"

#include "install/file_digest.hpp"
#include "shell/routines/safe_join.hpp"

namespace vesk::install {
namespace {

const nlohmann::json& null_json() {
  static const nlohmann::json null_value;
  return null_value;
}

std::string missing_metadata(std::string_view key) { return "Chybí metadata: " + std::string(key); }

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

std::expected<const std::string*, std::string> require_string(const nlohmann::json& value, std::string_view key) {
  const auto* text = string_member(value, key);
  if (text == nullptr) {
    return std::unexpected(missing_metadata(key));
  }
  return text;
}

std::expected<const nlohmann::json*, std::string> require_array(const nlohmann::json& value, std::string_view key) {
  const auto& member = member_at(value, "/" + std::string(key));
  if (!member.is_array()) {
    return std::unexpected("Chybí seznam: " + std::string(key));
  }
  return &member;
}

std::expected<DownloadItem, std::string> parse_download_descriptor(std::string_view path, const nlohmann::json& entry) {
  const auto* url = string_member(entry, "url");
  if (url == nullptr) {
    return std::unexpected(missing_metadata("url"));
  }
  const auto* sha1 = string_member(entry, "sha1");
  if (sha1 == nullptr) {
    return std::unexpected(missing_metadata("sha1"));
  }
  const auto size = unsigned_member(entry, "size");
  if (!size) {
    return std::unexpected(std::string("Download size missing"));
  }
  return DownloadItem{std::string(path), *url, *sha1, size};
}

std::expected<std::filesystem::path, std::string> check_download_entry(const std::filesystem::path& root,
                                                                       std::string_view rel,
                                                                       const nlohmann::json& entry) {
  auto path = routines::safe_join(root, rel);
  if (!path) {
    return std::unexpected(path.error());
  }
  const auto* sha1 = string_member(entry, "sha1");
  if (sha1 == nullptr) {
    return std::unexpected(missing_metadata("sha1"));
  }
  const auto size = unsigned_member(entry, "size");
  if (!size) {
    return std::unexpected(std::string("Chybí velikost souboru"));
  }
  if (!file_matches_digest(*path, *sha1, size)) {
    return std::unexpected("Chybí nebo je poškozený soubor: " + std::string(rel) + ". Spusť opravu instalace.");
  }
  return std::move(*path);
}

}  // namespace vesk::install
