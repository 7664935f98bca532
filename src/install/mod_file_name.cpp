#include "install/mod_file_name.hpp"

namespace vesk::install {
namespace {

bool is_ascii_alnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

bool is_valid_mod_file_name(std::string_view name) {
  if (name.size() < 5 || name.size() > 160 || !name.ends_with(".jar") || !is_ascii_alnum(name.front())) {
    return false;
  }
  for (const char c : name) {
    if (!is_ascii_alnum(c) && c != '+' && c != '-' && c != '.' && c != '_') {
      return false;
    }
  }
  return true;
}

std::string encode_plus_in_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (const char c : name) {
    if (c == '+') {
      out += "%2B";
    } else {
      out += c;
    }
  }
  return out;
}

std::string decode_plus_in_path(std::string_view segment) {
  std::string out;
  out.reserve(segment.size());
  std::size_t i = 0;
  while (i < segment.size()) {
    if (segment.substr(i, 3) == "%2B") {
      out += '+';
      i += 3;
    } else {
      out += segment[i];
      ++i;
    }
  }
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace vesk::install
