#pragma once
// Turns each kind of lower-level failure into the one display text that goes back to the page.
// Pure functions that cannot fail; thread-safe. (The HTTP client's errors have their own header,
// http_error_text.hpp.)

#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "common/json_error.hpp"
#include "platform/path_list.hpp"

namespace vesk::routines {

// Operating-system errors: the system's message for the code + " (os error N)", e.g.
// "No such file or directory (os error 2)". Errors of any other category: their own message.
[[nodiscard]] std::string io_error_text(const std::error_code& error);
// The path of a filesystem_error is not part of the text, only its code.
[[nodiscard]] std::string io_error_text(const std::filesystem::filesystem_error& error);

// The reader's message, ending in " at line L column C" when the position is known.
[[nodiscard]] std::string json_error_text(const json::JsonError& error);
// A failure of the JSON library while writing (or reading) a value: its message without the
// library's "[json.exception...] " tag.
[[nodiscard]] std::string json_error_text(const nlohmann::json::exception& error);

// The system clock reads earlier than the Unix epoch.
[[nodiscard]] std::string clock_error_text();

// A search path (the class path) cannot be written: an entry holds a character the list
// format cannot express.
[[nodiscard]] std::string join_paths_error_text(const platform::PathListError& error);

// The regular-expression engine's own text.
[[nodiscard]] std::string regex_error_text(const std::regex_error& error);

}  // namespace vesk::routines
