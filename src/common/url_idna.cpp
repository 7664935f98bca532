#include "common/url_idna.hpp"

#include <idn2.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/ascii_case.hpp"
#include "common/utf8.hpp"

namespace vesk::url::detail {

namespace {

constexpr std::string_view invalid_idn = "invalid international domain name";

std::unexpected<std::string> idn_failure() { return std::unexpected(std::string(invalid_idn)); }

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool starts_with_ace_prefix(std::string_view label) {
  return label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' && label[2] == '-' &&
         label[3] == '-';
}

// UTF-8 (known valid) to code points.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto [cp, length] = code_point_at(text, i);
    out.push_back(cp);
    i += length;
  }
  return out;
}

// The label separators of UTS 46: '.', and the ideographic and full-width full
// stops that map to it.
std::vector<std::string_view> split_labels(std::string_view domain) {
  std::vector<std::string_view> labels;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < domain.size()) {
    std::size_t sep_len = 0;
    if (domain[i] == '.') {
      sep_len = 1;
    } else if (domain.substr(i, 3) == "\xE3\x80\x82" || domain.substr(i, 3) == "\xEF\xBC\x8E" ||
               domain.substr(i, 3) == "\xEF\xBD\xA1") {
      sep_len = 3;
    }
    if (sep_len == 0) {
      ++i;
      continue;
    }
    labels.push_back(domain.substr(start, i - start));
    i += sep_len;
    start = i;
  }
  labels.push_back(domain.substr(start));
  return labels;
}

constexpr std::uint32_t base = 36;
constexpr std::uint32_t tmin = 1;
constexpr std::uint32_t tmax = 26;
constexpr std::uint32_t skew = 38;
constexpr std::uint32_t damp = 700;
constexpr std::uint32_t initial_bias = 72;
constexpr std::uint32_t initial_n = 128;
constexpr std::uint64_t max_value = 0x7FFFFFFF;

std::uint32_t adapt(std::uint64_t delta, std::uint64_t points, bool first) {
  delta = first ? delta / damp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  while (delta > ((base - tmin) * tmax) / 2) {
    delta /= base - tmin;
    k += base;
  }
  return static_cast<std::uint32_t>(k + (base - tmin + 1) * delta / (delta + skew));
}

std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  if (k <= bias) return tmin;
  if (k >= bias + tmax) return tmax;
  return k - bias;
}

char encode_digit(std::uint64_t d) { return d < 26 ? static_cast<char>('a' + d) : static_cast<char>('0' + (d - 26)); }

std::expected<std::string, std::string> punycode_encode(const std::u32string& input) {
  std::string out;
  for (const char32_t c : input) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
  }
  const std::size_t basic = out.size();
  std::size_t handled = basic;
  if (basic > 0) out.push_back('-');
  std::uint64_t n = initial_n;
  std::uint64_t delta = 0;
  std::uint32_t bias = initial_bias;
  while (handled < input.size()) {
    std::uint64_t m = max_value + 1;
    for (const char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    delta += (m - n) * (handled + 1);
    if (delta > max_value) return idn_failure();
    n = m;
    for (const char32_t c : input) {
      if (c < n && ++delta > max_value) return idn_failure();
      if (c != n) continue;
      std::uint64_t q = delta;
      for (std::uint32_t k = base;; k += base) {
        const std::uint32_t t = threshold(k, bias);
        if (q < t) break;
        out.push_back(encode_digit(t + (q - t) % (base - t)));
        q = (q - t) / (base - t);
      }
      out.push_back(encode_digit(q));
      bias = adapt(delta, handled + 1, handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::string encode_utf8(const std::u32string& cps) {
  std::string out;
  for (const char32_t cp : cps) append_utf8(out, cp);
  return out;
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// Text through libidn2 (UTS 46 mapping and validity), as code points; the
// error is libidn2's code.
std::expected<std::u32string, int> map_with_libidn2(std::string_view text) {
  const std::string owned_text(text);
  char* raw = nullptr;
  const int rc = idn2_to_ascii_8z(owned_text.c_str(), &raw, IDN2_NONTRANSITIONAL | IDN2_NFC_INPUT);
  const std::unique_ptr<char, FreeDeleter> owned(raw);
  if (rc != IDN2_OK || raw == nullptr) return std::unexpected(rc != IDN2_OK ? rc : IDN2_MALLOC);
  const std::string_view ascii(raw);
  if (!starts_with_ace_prefix(ascii)) return decode_utf8(ascii);
  auto decoded = punycode_decode(ascii.substr(4));
  if (!decoded) return std::unexpected(IDN2_PUNYCODE_BAD_INPUT);
  return *decoded;
}

std::expected<std::string, std::string> ascii_label_to_ascii(std::string_view label);

bool is_ascii_alphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The label mapped piece by piece between its ASCII punctuation, which UTS 46
// keeps as it is.
std::expected<std::u32string, std::string> map_between_punctuation(std::string_view label) {
  std::u32string mapped;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= label.size(); ++i) {
    const bool at_end = i == label.size();
    const bool punctuation = !at_end && static_cast<unsigned char>(label[i]) < 0x80 && !is_ascii_alphanumeric(label[i]);
    if (!at_end && !punctuation) continue;
    if (i > start) {
      auto cps = map_with_libidn2(label.substr(start, i - start));
      if (!cps) return idn_failure();
      mapped += *cps;
    }
    if (punctuation) mapped.push_back(static_cast<char32_t>(label[i]));
    start = i + 1;
  }
  return mapped;
}

// Right-to-left scripts (Hebrew, Arabic and their neighbours). The bidi rule
// judges a label as a whole, so such a label is never mapped in pieces.
bool has_right_to_left(std::string_view label) {
  for (const char32_t c : decode_utf8(label)) {
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
        (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF)) {
      return true;
    }
  }
  return false;
}

bool has_ascii_punctuation(std::string_view label) {
  for (const char c : label) {
    if (static_cast<unsigned char>(c) < 0x80 && !is_ascii_alphanumeric(c)) return true;
  }
  return false;
}

// A label holding non-ASCII text. libidn2 applies IDNA 2008's rules on top of
// UTS 46: it refuses ASCII punctuation and checks hyphen placement, which the
// URL Standard allows (UseSTD3ASCIIRules=false, CheckHyphens=false). A label
// that fails and holds punctuation is therefore mapped piece by piece around
// it and encoded here.
std::expected<std::string, std::string> unicode_label_to_ascii(std::string_view label) {
  std::u32string mapped;
  auto whole = map_with_libidn2(label);
  if (whole) {
    mapped = std::move(*whole);
  } else if (has_ascii_punctuation(label) && !has_right_to_left(label)) {
    auto pieces = map_between_punctuation(label);
    if (!pieces) return std::unexpected(pieces.error());
    mapped = std::move(*pieces);
  } else {
    return idn_failure();
  }
  bool all_ascii = true;
  for (const char32_t c : mapped) all_ascii = all_ascii && c < 0x80;
  // A mapped label that reads as an A-label must be one.
  if (all_ascii) return ascii_label_to_ascii(encode_utf8(mapped));
  if (starts_with_ace_prefix(encode_utf8(mapped.substr(0, 4)))) return idn_failure();
  auto encoded = punycode_encode(mapped);
  if (!encoded) return std::unexpected(encoded.error());
  return "xn--" + *encoded;
}

// An ASCII label: lower-cased. An A-label must decode to a label that is
// itself valid and encodes back to the same A-label.
std::expected<std::string, std::string> ascii_label_to_ascii(std::string_view label) {
  std::string lower = ascii_lowercase(label);
  if (!starts_with_ace_prefix(lower)) return lower;
  auto decoded = punycode_decode(std::string_view(lower).substr(4));
  if (!decoded || decoded->empty()) return idn_failure();
  bool all_ascii = true;
  for (const char32_t c : *decoded) all_ascii = all_ascii && c < 0x80;
  if (all_ascii) return lower;
  auto again = unicode_label_to_ascii(encode_utf8(*decoded));
  if (!again || *again != lower) return idn_failure();
  return lower;
}

}  // namespace

std::expected<std::u32string, std::string> punycode_decode(std::string_view input) {
  std::u32string out;
  const std::size_t delimiter = input.rfind('-');
  std::size_t pos = 0;
  if (delimiter != std::string_view::npos) {
    for (std::size_t i = 0; i < delimiter; ++i) {
      if (static_cast<unsigned char>(input[i]) >= 0x80) return idn_failure();
      out.push_back(static_cast<char32_t>(input[i]));
    }
    pos = delimiter + 1;
  }
  std::uint64_t n = initial_n;
  std::uint64_t i = 0;
  std::uint32_t bias = initial_bias;
  while (pos < input.size()) {
    const std::uint64_t old_i = i;
    std::uint64_t w = 1;
    for (std::uint32_t k = base;; k += base) {
      if (pos >= input.size()) return idn_failure();
      const char c = input[pos++];
      std::uint64_t digit = 0;
      if (c >= 'a' && c <= 'z') {
        digit = static_cast<std::uint64_t>(c - 'a');
      } else if (c >= 'A' && c <= 'Z') {
        digit = static_cast<std::uint64_t>(c - 'A');
      } else if (c >= '0' && c <= '9') {
        digit = static_cast<std::uint64_t>(c - '0') + 26;
      } else {
        return idn_failure();
      }
      i += digit * w;
      if (i > max_value) return idn_failure();
      const std::uint32_t t = threshold(k, bias);
      if (digit < t) break;
      w *= base - t;
      if (w > max_value) return idn_failure();
    }
    const std::uint64_t length = out.size() + 1;
    bias = adapt(i - old_i, length, old_i == 0);
    n += i / length;
    i %= length;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return idn_failure();
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(i), static_cast<char32_t>(n));
    ++i;
  }
  return out;
}

std::expected<std::string, std::string> domain_to_ascii(std::string_view domain) {
  if (is_ascii(domain)) {
    bool has_ace = false;
    for (const auto label : split_labels(domain)) has_ace = has_ace || starts_with_ace_prefix(label);
    if (!has_ace) return ascii_lowercase(domain);
  }
  std::string out;
  bool first = true;
  for (const auto label : split_labels(domain)) {
    if (!first) out.push_back('.');
    first = false;
    auto ascii = is_ascii(label) ? ascii_label_to_ascii(label) : unicode_label_to_ascii(label);
    if (!ascii) return std::unexpected(ascii.error());
    out += *ascii;
  }
  return out;
}

}  // namespace vesk::url::detail
