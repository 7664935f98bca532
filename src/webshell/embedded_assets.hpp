#pragma once
// The interface files compiled into the program, each stored as one Brotli stream.
// A table is read-only data made at build time (see embed_tool/); thread-safe to share.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "webshell/invocation.hpp"

namespace vesk::webshell {

struct EmbeddedAsset {
  std::string_view path;                     // "/index.html": begins with "/", relative to dist/
  std::span<const std::uint8_t> compressed;  // one Brotli stream
};

// Entries sorted by path (the generator sorts them), so a lookup is a binary search.
class AssetTable {
 public:
  constexpr AssetTable() = default;
  constexpr explicit AssetTable(std::span<const EmbeddedAsset> entries,
                                std::span<const std::string_view> script_hashes = {})
      : entries_(entries), script_hashes_(script_hashes) {}

  [[nodiscard]] const EmbeddedAsset* find(std::string_view path) const;
  [[nodiscard]] std::span<const EmbeddedAsset> entries() const { return entries_; }
  // One content-security-policy hash source ("'sha256-<base64>'") per script file, in path
  // order. Kept for a policy; the application sets none.
  [[nodiscard]] std::span<const std::string_view> script_hashes() const { return script_hashes_; }

 private:
  std::span<const EmbeddedAsset> entries_;
  std::span<const std::string_view> script_hashes_;
};

// Decompresses one entry; a corrupt stream gives an error text, never partial bytes.
[[nodiscard]] std::expected<Bytes, std::string> decompress(const EmbeddedAsset& asset);

}  // namespace vesk::webshell
