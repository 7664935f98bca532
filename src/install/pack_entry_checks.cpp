#include "install/pack_entry_checks.hpp"

#include <algorithm>

#include "install/mod_file_name.hpp"

namespace vesk::install {

bool is_hex_digest(const std::optional<std::string>& text, std::size_t length) {
  return text && text->size() == length && std::ranges::all_of(*text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool PackEntryNames::admit(const ModEntry& entry) {
  return is_valid_mod_file_name(entry.filename) && seen_.insert(ascii_lower(entry.filename)).second &&
         entry.size >= 1 && entry.size <= max_mod_file_bytes;
}

}  // namespace vesk::install
