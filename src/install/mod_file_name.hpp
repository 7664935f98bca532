#pragma once
// File names of mods and the one escape their URLs need ("+" as "%2B"). Pure functions, thread-safe.

#include <string>
#include <string_view>

namespace vesk::install {

// 5 to 160 bytes ending in ".jar" (lower case), starting with an ASCII letter or digit, and made
// only of ASCII letters, digits and "+", "-", ".", "_".
[[nodiscard]] bool is_valid_mod_file_name(std::string_view name);

// Every "+" becomes "%2B"; nothing else changes.
[[nodiscard]] std::string encode_plus_in_name(std::string_view name);

// Every "%2B" (upper-case B only) becomes "+", scanning left to right without overlap.
[[nodiscard]] std::string decode_plus_in_path(std::string_view segment);

// A-Z folded to a-z; every other byte unchanged.
[[nodiscard]] std::string ascii_lower(std::string_view text);

}  // namespace vesk::install
