#include "common/url.hpp"

#include <cstdint>
#include <limits>
#include <utility>

#include "common/ascii_case.hpp"
#include "common/url_host.hpp"
#include "common/url_percent.hpp"
#include "common/utf8.hpp"

namespace vesk::url {

namespace {

using detail::EncodeSet;
using detail::ParsedHost;

bool is_special_scheme(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp" ||
         scheme == "file";
}

}  // namespace

std::optional<std::uint16_t> default_port_for_scheme(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

std::optional<std::string_view> Url::password() const {
  if (password_.empty()) return std::nullopt;
  return password_;
}

std::optional<std::string_view> Url::host() const {
  if (host_kind_ == HostKind::none) return std::nullopt;
  return host_;
}

std::optional<std::uint16_t> Url::port_or_known_default() const {
  if (port_) return port_;
  return default_port_for_scheme(scheme_);
}

std::optional<std::vector<std::string_view>> Url::path_segments() const {
  if (opaque_path_) return std::nullopt;
  std::vector<std::string_view> segments;
  if (path_.empty()) return segments;
  std::string_view rest = std::string_view(path_).substr(1);
  while (true) {
    const std::size_t slash = rest.find('/');
    segments.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) return segments;
    rest.remove_prefix(slash + 1);
  }
}

std::optional<std::string_view> Url::query() const {
  if (!query_) return std::nullopt;
  return *query_;
}

std::optional<std::string_view> Url::fragment() const {
  if (!fragment_) return std::nullopt;
  return *fragment_;
}

std::string Url::origin_text() const {
  if (scheme_ == "blob") {
    // A blob URL has the origin of the URL its path names, when that is an http(s) URL.
    const auto inner = Url::parse(path_);
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin_text();
    return "null";
  }
  if (!is_special() || scheme_ == "file") return "null";
  std::string out = scheme_ + "://" + host_;
  if (port_) out += ":" + std::to_string(*port_);
  return out;
}

void Url::serialise() {
  href_ = scheme_;
  href_.push_back(':');
  if (host_kind_ != HostKind::none) {
    href_ += "//";
    if (!username_.empty() || !password_.empty()) {
      href_ += username_;
      if (!password_.empty()) href_ += ":" + password_;
      href_.push_back('@');
    }
    href_ += host_;
    if (port_) href_ += ":" + std::to_string(*port_);
  } else if (!opaque_path_ && path_.starts_with("//")) {
    // Keeps a path that starts with an empty segment from reading as a host.
    href_ += "/.";
  }
  href_ += path_;
  if (query_) href_ += "?" + *query_;
  if (fragment_) href_ += "#" + *fragment_;
}

// The state machine of the basic URL parser, one run per parse.
class Parser {
 public:
  Parser(std::string input, const Url* base) : in_(std::move(input)), base_(base) {}

  std::expected<Url, std::string> run();

 private:
  enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
  };

  static constexpr int eof = -1;

  [[nodiscard]] bool special() const { return is_special_scheme(scheme_); }
  [[nodiscard]] std::string_view remaining() const {
    const auto next = static_cast<std::size_t>(p_ + 1);
    return next <= in_.size() ? std::string_view(in_).substr(next) : std::string_view{};
  }
  [[nodiscard]] std::string_view from_pointer() const {
    const auto at = static_cast<std::size_t>(p_);
    return at <= in_.size() ? std::string_view(in_).substr(at) : std::string_view{};
  }
  // Leaves the current character for the next state to read again.
  void reconsume(State next) {
    state_ = next;
    --p_;
  }
  // Ends the authority's parts, the host and the port.
  [[nodiscard]] bool ends_authority(int c) const {
    return c == eof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }
  bool begin_query_or_fragment(int c);
  void copy_host_from_base();
  void copy_authority_from_base();
  void copy_path_from_base();
  void take_base_path_and_query(int c);
  void shorten_path();
  std::expected<void, std::string> take_host();
  std::expected<void, std::string> take_port();
  std::expected<void, std::string> step(int c);
  Url finish();

  std::string in_;
  const Url* base_;
  std::ptrdiff_t p_ = 0;
  State state_ = State::scheme_start;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<ParsedHost> host_;
  std::optional<std::uint16_t> port_;
  std::vector<std::string> path_;
  bool has_opaque_path_ = false;
  std::string opaque_path_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

namespace {

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  return s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool is_single_dot_segment(std::string_view s) { return s == "." || ascii_iequals(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

std::unexpected<std::string> failure(std::string_view text) { return std::unexpected(std::string(text)); }

}  // namespace

bool Parser::begin_query_or_fragment(int c) {
  if (c == '?') {
    query_ = std::string();
    state_ = State::query;
    return true;
  }
  if (c == '#') {
    fragment_ = std::string();
    state_ = State::fragment;
    return true;
  }
  return false;
}

void Parser::copy_host_from_base() {
  if (base_->host_kind_ == HostKind::none) {
    host_.reset();
  } else {
    host_ = ParsedHost{base_->host_kind_, base_->host_};
  }
}

void Parser::copy_authority_from_base() {
  username_ = base_->username_;
  password_ = base_->password_;
  copy_host_from_base();
  port_ = base_->port_;
}

void Parser::copy_path_from_base() {
  path_.clear();
  if (base_->opaque_path_) {
    has_opaque_path_ = true;
    opaque_path_ = base_->path_;
    return;
  }
  if (auto segments = base_->path_segments()) {
    for (const auto segment : *segments) path_.emplace_back(segment);
  }
}

// A reference without its own path keeps the base's path and query; '?' and '#' replace what
// follows them, anything else starts a new last segment (in place of the base's last one, or of the
// whole path when a drive letter begins it).
void Parser::take_base_path_and_query(int c) {
  copy_path_from_base();
  query_ = base_->query_;
  if (c == eof || begin_query_or_fragment(c)) return;
  query_.reset();
  if (scheme_ == "file" && starts_with_windows_drive_letter(from_pointer())) {
    path_.clear();
  } else {
    shorten_path();
  }
  reconsume(State::path);
}

void Parser::shorten_path() {
  if (scheme_ == "file" && path_.size() == 1 && is_normalized_windows_drive_letter(path_[0])) {
    return;
  }
  if (!path_.empty()) path_.pop_back();
}

// The buffer as the host; the buffer is emptied.
std::expected<void, std::string> Parser::take_host() {
  auto host = detail::parse_host(buffer_, !special());
  if (!host) return std::unexpected(host.error());
  host_ = std::move(*host);
  buffer_.clear();
  return {};
}

// The buffer's digits as the port (none for the scheme's default); the buffer is emptied.
std::expected<void, std::string> Parser::take_port() {
  if (buffer_.empty()) return {};
  std::uint32_t value = 0;
  for (const char digit : buffer_) {
    value = value * 10 + static_cast<std::uint32_t>(digit - '0');
    if (value > 65535) return failure("invalid port number");
  }
  const auto port = static_cast<std::uint16_t>(value);
  if (default_port_for_scheme(scheme_) == port) {
    port_.reset();
  } else {
    port_ = port;
  }
  buffer_.clear();
  return {};
}

std::expected<Url, std::string> Parser::run() {
  // Offsets into a URL stay within 32 bits.
  constexpr std::size_t max_length = std::numeric_limits<std::uint32_t>::max();
  {
    // Leading and trailing C0 control or space go; tabs and newlines go everywhere.
    std::size_t begin = 0;
    std::size_t end = in_.size();
    while (begin < end && static_cast<unsigned char>(in_[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(in_[end - 1]) <= 0x20) --end;
    std::string cleaned;
    cleaned.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      if (in_[i] != '\t' && in_[i] != '\n' && in_[i] != '\r') cleaned.push_back(in_[i]);
    }
    // The parser works on scalar values: each invalid sequence becomes U+FFFD.
    in_ = decode_utf8_lossy(cleaned);
  }
  for (p_ = 0;; ++p_) {
    const int c = static_cast<std::size_t>(p_) < in_.size()
                      ? static_cast<unsigned char>(in_[static_cast<std::size_t>(p_)])
                      : eof;
    if (auto result = step(c); !result) return std::unexpected(result.error());
    if (static_cast<std::size_t>(p_) >= in_.size() && p_ >= 0) break;
  }
  Url url = finish();
  if (url.href_.size() > max_length) return failure("URLs more than 4 GB are not supported");
  return url;
}

Url Parser::finish() {
  Url url;
  url.scheme_ = std::move(scheme_);
  url.username_ = std::move(username_);
  url.password_ = std::move(password_);
  if (host_) {
    url.host_kind_ = host_->kind;
    url.host_ = std::move(host_->text);
  }
  url.port_ = port_;
  url.opaque_path_ = has_opaque_path_;
  if (has_opaque_path_) {
    url.path_ = std::move(opaque_path_);
  } else {
    for (const auto& segment : path_) {
      url.path_.push_back('/');
      url.path_ += segment;
    }
  }
  url.query_ = std::move(query_);
  url.fragment_ = std::move(fragment_);
  url.serialise();
  return url;
}

std::expected<void, std::string> Parser::step(int c) {
  switch (state_) {
    case State::scheme_start:
      if (is_ascii_alpha(c)) {
        buffer_.push_back(ascii_lower(static_cast<char>(c)));
        state_ = State::scheme;
      } else {
        reconsume(State::no_scheme);
      }
      return {};

    case State::scheme:
      if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
        buffer_.push_back(ascii_lower(static_cast<char>(c)));
        return {};
      }
      if (c == ':') {
        scheme_ = std::move(buffer_);
        buffer_.clear();
        if (scheme_ == "file") {
          state_ = State::file;
        } else if (special() && base_ != nullptr && base_->scheme_ == scheme_) {
          state_ = State::special_relative_or_authority;
        } else if (special()) {
          state_ = State::special_authority_slashes;
        } else if (remaining().starts_with('/')) {
          state_ = State::path_or_authority;
          ++p_;
        } else {
          has_opaque_path_ = true;
          state_ = State::opaque_path;
        }
        return {};
      }
      buffer_.clear();
      state_ = State::no_scheme;
      p_ = -1;
      return {};

    case State::no_scheme:
      if (base_ == nullptr) return failure("relative URL without a base");
      if (base_->opaque_path_ && c != '#') {
        return failure("relative URL with a cannot-be-a-base base");
      }
      if (base_->opaque_path_) {
        scheme_ = base_->scheme_;
        copy_path_from_base();
        query_ = base_->query_;
        fragment_ = std::string();
        state_ = State::fragment;
      } else {
        reconsume(base_->scheme_ != "file" ? State::relative : State::file);
      }
      return {};

    case State::special_relative_or_authority:
      if (c == '/' && remaining().starts_with('/')) {
        state_ = State::special_authority_ignore_slashes;
        ++p_;
      } else {
        reconsume(State::relative);
      }
      return {};

    case State::path_or_authority:
      if (c == '/') {
        state_ = State::authority;
      } else {
        reconsume(State::path);
      }
      return {};

    case State::relative:
      scheme_ = base_->scheme_;
      if (c == '/' || (special() && c == '\\')) {
        state_ = State::relative_slash;
        return {};
      }
      copy_authority_from_base();
      take_base_path_and_query(c);
      return {};

    case State::relative_slash:
      if (special() && (c == '/' || c == '\\')) {
        state_ = State::special_authority_ignore_slashes;
      } else if (c == '/') {
        state_ = State::authority;
      } else {
        copy_authority_from_base();
        reconsume(State::path);
      }
      return {};

    case State::special_authority_slashes:
      if (c == '/' && remaining().starts_with('/')) {
        state_ = State::special_authority_ignore_slashes;
        ++p_;
      } else {
        reconsume(State::special_authority_ignore_slashes);
      }
      return {};

    case State::special_authority_ignore_slashes:
      if (c != '/' && c != '\\') reconsume(State::authority);
      return {};

    case State::authority:
      if (c == '@') {
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (const char ch : buffer_) {
          if (ch == ':' && !password_token_seen_) {
            password_token_seen_ = true;
            continue;
          }
          detail::append_percent_encoded(password_token_seen_ ? password_ : username_, static_cast<unsigned char>(ch),
                                         EncodeSet::userinfo);
        }
        buffer_.clear();
      } else if (ends_authority(c)) {
        if (at_sign_seen_ && buffer_.empty()) return failure("empty host");
        p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::host;
      } else {
        buffer_.push_back(static_cast<char>(c));
      }
      return {};

    case State::host:
      if (c == ':' && !inside_brackets_) {
        if (buffer_.empty()) return failure("empty host");
        if (auto taken = take_host(); !taken) return taken;
        state_ = State::port;
      } else if (ends_authority(c)) {
        if (special() && buffer_.empty()) return failure("empty host");
        if (auto taken = take_host(); !taken) return taken;
        reconsume(State::path_start);
      } else {
        if (c == '[') inside_brackets_ = true;
        if (c == ']') inside_brackets_ = false;
        buffer_.push_back(static_cast<char>(c));
      }
      return {};

    case State::port:
      if (is_ascii_digit(c)) {
        buffer_.push_back(static_cast<char>(c));
        return {};
      }
      if (!ends_authority(c)) return failure("invalid port number");
      if (auto taken = take_port(); !taken) return taken;
      reconsume(State::path_start);
      return {};

    case State::file:
      scheme_ = "file";
      host_ = ParsedHost{HostKind::empty, {}};
      if (c == '/' || c == '\\') {
        state_ = State::file_slash;
      } else if (base_ != nullptr && base_->scheme_ == "file") {
        copy_host_from_base();
        take_base_path_and_query(c);
      } else {
        reconsume(State::path);
      }
      return {};

    case State::file_slash:
      if (c == '/' || c == '\\') {
        state_ = State::file_host;
      } else {
        if (base_ != nullptr && base_->scheme_ == "file") {
          copy_host_from_base();
          if (!starts_with_windows_drive_letter(from_pointer())) {
            const auto segments = base_->path_segments();
            if (segments && !segments->empty() && is_normalized_windows_drive_letter(segments->front())) {
              path_.emplace_back(segments->front());
            }
          }
        }
        reconsume(State::path);
      }
      return {};

    case State::file_host:
      if (ends_authority(c)) {
        if (is_windows_drive_letter(buffer_)) {
          // The drive letter stays in the buffer and becomes the first segment.
          reconsume(State::path);
          return {};
        }
        if (buffer_.empty()) {
          host_ = ParsedHost{HostKind::empty, {}};
        } else {
          if (auto taken = take_host(); !taken) return taken;
          if (host_->text == "localhost") host_ = ParsedHost{HostKind::empty, {}};
        }
        reconsume(State::path_start);
      } else {
        buffer_.push_back(static_cast<char>(c));
      }
      return {};

    case State::path_start:
      if (special()) {
        state_ = State::path;
        if (c != '/' && c != '\\') --p_;
      } else if (!begin_query_or_fragment(c) && c != eof) {
        state_ = State::path;
        if (c != '/') --p_;
      }
      return {};

    case State::path: {
      const bool slash = c == '/' || (special() && c == '\\');
      if (c == eof || slash || c == '?' || c == '#') {
        if (is_double_dot_segment(buffer_)) {
          shorten_path();
          if (!slash) path_.emplace_back();
        } else if (is_single_dot_segment(buffer_) && !slash) {
          path_.emplace_back();
        } else if (!is_single_dot_segment(buffer_)) {
          if (scheme_ == "file" && path_.empty() && is_windows_drive_letter(buffer_)) {
            buffer_[1] = ':';
          }
          path_.push_back(std::move(buffer_));
        }
        buffer_.clear();
        begin_query_or_fragment(c);
      } else {
        detail::append_percent_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::path);
      }
      return {};
    }

    case State::opaque_path:
      if (!begin_query_or_fragment(c) && c != eof) {
        detail::append_percent_encoded(opaque_path_, static_cast<unsigned char>(c), EncodeSet::c0_control);
      }
      return {};

    case State::query:
      if (c == '#' || c == eof) {
        detail::append_percent_encoded(*query_, buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
        buffer_.clear();
        begin_query_or_fragment(c);
      } else {
        buffer_.push_back(static_cast<char>(c));
      }
      return {};

    case State::fragment:
      if (c != eof) {
        detail::append_percent_encoded(*fragment_, static_cast<unsigned char>(c), EncodeSet::fragment);
      }
      return {};
  }
  return {};
}

std::expected<Url, std::string> Url::parse(std::string_view input, const Url* base) {
  if (input.size() > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(std::string("URLs more than 4 GB are not supported"));
  }
  return Parser(std::string(input), base).run();
}

}  // namespace vesk::url
