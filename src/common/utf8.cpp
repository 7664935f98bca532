#include "common/utf8.hpp"

#include <algorithm>
#include <cstdint>

namespace vesk {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `i`, or 0 with `next` set to where the maximal invalid
// subpart ends.
std::size_t sequence_length(std::string_view bytes, std::size_t i, std::size_t& next) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  next = i + 1;
  if (lead < 0x80) {
    return 1;
  }
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    needed = 1;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    needed = 2;
    if (lead == 0xe0) {
      lower = 0xa0;
    } else if (lead == 0xed) {
      upper = 0x9f;
    }
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    needed = 3;
    if (lead == 0xf0) {
      lower = 0x90;
    } else if (lead == 0xf4) {
      upper = 0x8f;
    }
  } else {
    return 0;
  }
  std::size_t j = i + 1;
  for (std::size_t k = 0; k < needed; ++k, ++j) {
    if (j >= bytes.size()) {
      next = j;
      return 0;
    }
    const auto c = static_cast<unsigned char>(bytes[j]);
    if (c < lower || c > upper) {
      next = j;
      return 0;
    }
    lower = 0x80;
    upper = 0xbf;
  }
  return needed + 1;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t next = 0;
    const std::size_t length = sequence_length(bytes, i, next);
    if (length == 0) {
      out += replacement;
      i = next;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t next = 0;
    const std::size_t length = sequence_length(bytes, i, next);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

CodePointAt code_point_at(std::string_view utf8, std::size_t at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  std::size_t length = 1;
  char32_t cp = lead;
  if (lead >= 0xf0) {
    length = 4;
    cp = lead & 0x07u;
  } else if (lead >= 0xe0) {
    length = 3;
    cp = lead & 0x0fu;
  } else if (lead >= 0xc0) {
    length = 2;
    cp = lead & 0x1fu;
  }
  length = std::min(length, utf8.size() - at);
  for (std::size_t k = 1; k < length; ++k) {
    cp = (cp << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3fu);
  }
  return {cp, length};
}

void append_utf8(std::string& out, char32_t code_point) {
  const auto cp = static_cast<std::uint32_t>(code_point);
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

}  // namespace vesk
