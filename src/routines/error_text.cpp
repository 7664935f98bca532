#include "routines/error_text.hpp"

#include "common/os_error_text.hpp"

namespace vesk::routines {

std::string io_error_text(const std::error_code& error) {
  const auto& category = error.category();
  if (category == std::system_category() || category == std::generic_category()) {
    return os_error_text(error);
  }
  return error.message();
}

std::string io_error_text(const std::filesystem::filesystem_error& error) { return io_error_text(error.code()); }

std::string json_error_text(const json::JsonError& error) { return error.text(); }

std::string json_error_text(const nlohmann::json::exception& error) {
  std::string_view text = error.what();
  // The library prefixes "[json.exception.type_error.316] "; the page needs only the message.
  if (text.starts_with("[json.exception.")) {
    const auto close = text.find("] ");
    if (close != std::string_view::npos) text.remove_prefix(close + 2);
  }
  return std::string(text);
}

std::string clock_error_text() { return "second time provided was later than self"; }

// The Windows rule can refuse only a double quote; the POSIX rule refuses its separator.
std::string join_paths_error_text(const platform::PathListError& error) {
  if (error.offending == ':') return "path segment contains separator `:`";
  return "path segment contains `\"`";
}

std::string regex_error_text(const std::regex_error& error) { return error.what(); }

}  // namespace vesk::routines
