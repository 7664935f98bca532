#include "common/minisign.hpp"

#include "common/str_cat.hpp"

#include <algorithm>
#include <utility>

#include "common/base64.hpp"
#include "common/digest.hpp"
#include "common/ed25519.hpp"

namespace vesk {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";
constexpr std::string_view bad_key = "Invalid minisign public key";
constexpr std::string_view bad_signature = "Invalid minisign signature";

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    if (end == std::string_view::npos) {
      break;
    }
    text.remove_prefix(end + 1);
  }
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  return lines;
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A file's text, given either as itself or as the base64 of itself.
std::optional<std::string> file_text(std::string_view text) {
  text = trim(text);
  if (text.starts_with(untrusted_prefix)) {
    return std::string(text);
  }
  const auto decoded = base64_decode(text);
  if (!decoded) {
    return std::nullopt;
  }
  std::string inner(decoded->begin(), decoded->end());
  if (!inner.starts_with(untrusted_prefix)) {
    return std::nullopt;
  }
  return inner;
}

template <std::size_t N>
void copy_out(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::array<std::uint8_t, N>& out) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
}

std::expected<MinisignPublicKey, std::string> parse_key_line(std::string_view line) {
  const auto bytes = base64_decode(trim(line));
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::unexpected(std::string(bad_key));
  }
  MinisignPublicKey key;
  copy_out(*bytes, 2, key.key_id);
  copy_out(*bytes, 10, key.key);
  return key;
}

std::string key_id_hex(const std::array<std::uint8_t, 8>& id) {
  std::uint64_t n = 0;
  for (std::size_t i = 8; i-- > 0;) {
    n = n << 8 | id[i];
  }
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out(16, '0');
  for (std::size_t i = 16; i-- > 0; n >>= 4) {
    out[i] = digits[n & 0x0f];
  }
  return out;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::expected<MinisignPublicKey, std::string> MinisignPublicKey::parse(std::string_view text) {
  const auto file = file_text(text);
  if (!file) {
    // The key line alone.
    return parse_key_line(text);
  }
  const auto lines = split_lines(*file);
  if (lines.size() != 2) {
    return std::unexpected(std::string(bad_key));
  }
  return parse_key_line(lines[1]);
}

std::string MinisignPublicKey::key_id_text() const { return key_id_hex(key_id); }

std::expected<MinisignSignature, std::string> MinisignSignature::parse(std::string_view text) {
  const auto file = file_text(text);
  if (!file) {
    return std::unexpected(std::string(bad_signature));
  }
  const auto lines = split_lines(*file);
  if (lines.size() != 4 || !lines[2].starts_with(trusted_prefix)) {
    return std::unexpected(std::string(bad_signature));
  }
  const auto signature_bytes = base64_decode(trim(lines[1]));
  const auto global_bytes = base64_decode(trim(lines[3]));
  if (!signature_bytes || signature_bytes->size() != 74 || !global_bytes || global_bytes->size() != 64) {
    return std::unexpected(std::string(bad_signature));
  }
  MinisignSignature signature;
  const std::string_view algorithm(reinterpret_cast<const char*>(signature_bytes->data()), 2);
  if (algorithm == "ED") {
    signature.prehashed = true;
  } else if (algorithm == "Ed") {
    signature.prehashed = false;
  } else {
    return std::unexpected(std::string("Unsupported signature algorithm"));
  }
  copy_out(*signature_bytes, 2, signature.key_id);
  copy_out(*signature_bytes, 10, signature.signature);
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::copy(global_bytes->begin(), global_bytes->end(), signature.global_signature.begin());
  return signature;
}

struct MinisignVerifier::State {
  MinisignPublicKey key;
  MinisignSignature signature;
  std::optional<Hasher> hasher;     // prehashed
  std::vector<std::uint8_t> bytes;  // legacy
};

MinisignVerifier::MinisignVerifier(std::unique_ptr<State> state) : state_(std::move(state)) {}
MinisignVerifier::MinisignVerifier(MinisignVerifier&&) noexcept = default;
MinisignVerifier& MinisignVerifier::operator=(MinisignVerifier&&) noexcept = default;
MinisignVerifier::~MinisignVerifier() = default;

std::expected<MinisignVerifier, std::string> MinisignVerifier::create(MinisignPublicKey key,
                                                                      MinisignSignature signature) {
  auto state = std::make_unique<State>();
  if (signature.prehashed) {
    auto hasher = Hasher::create(DigestKind::blake2b512);
    if (!hasher) {
      return std::unexpected(hasher.error());
    }
    state->hasher.emplace(std::move(*hasher));
  }
  state->key = key;
  state->signature = std::move(signature);
  return MinisignVerifier(std::move(state));
}

void MinisignVerifier::update(std::span<const std::uint8_t> bytes) {
  if (state_->hasher) {
    state_->hasher->update(bytes);
  } else {
    state_->bytes.insert(state_->bytes.end(), bytes.begin(), bytes.end());
  }
}

std::expected<void, std::string> MinisignVerifier::finish() {
  const MinisignPublicKey& key = state_->key;
  const MinisignSignature& signature = state_->signature;
  if (signature.key_id != key.key_id) {
    return std::unexpected(str_cat("The signature was made with another key (key id ", key_id_hex(signature.key_id),
                                   ", expected ", key.key_id_text(), ")"));
  }
  const std::vector<std::uint8_t> signed_bytes = state_->hasher ? state_->hasher->finish() : std::move(state_->bytes);
  if (!ed25519_verify(key.key, signature.signature, signed_bytes)) {
    return std::unexpected(std::string("Invalid signature"));
  }
  std::vector<std::uint8_t> global(signature.signature.begin(), signature.signature.end());
  const auto comment = bytes_of(signature.trusted_comment);
  global.insert(global.end(), comment.begin(), comment.end());
  if (!ed25519_verify(key.key, signature.global_signature, global)) {
    return std::unexpected(std::string("Invalid trusted comment signature"));
  }
  return {};
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key, const MinisignSignature& signature,
                                                 std::span<const std::uint8_t> data) {
  auto verifier = MinisignVerifier::create(key, signature);
  if (!verifier) {
    return std::unexpected(verifier.error());
  }
  verifier->update(data);
  return verifier->finish();
}

std::optional<std::string> signed_version(const MinisignSignature& signature) {
  std::string_view rest = signature.trusted_comment;
  constexpr std::string_view field = "version:";
  while (true) {
    const auto end = rest.find('\t');
    const std::string_view item = rest.substr(0, end);
    if (item.starts_with(field) && item.size() > field.size()) {
      return std::string(item.substr(field.size()));
    }
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(end + 1);
  }
}

}  // namespace vesk
