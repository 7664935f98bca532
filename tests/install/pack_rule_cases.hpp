#pragma once
// Shared pieces of the pack rule tables: entries on a fixture CDN host, a pack of many
// such entries, a changed copy of a value, and the loop that runs a table of named cases
// through one validation routine.

#include <gtest/gtest.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "install/pack_manifest.hpp"

namespace vesk::install::testing {

inline constexpr std::string_view rule_cdn_host = "cdn.example";

inline std::string cdn_url(std::string_view file) {
  return "https://cdn.example/data/AAAA1111/versions/BBBB2222/" + std::string(file);
}

// A CDN file with a well-formed SHA-256 that no fixture list blocks.
inline ModEntry cdn_entry(std::string name, std::uint64_t size = 10) {
  std::string url = cdn_url(name);
  return ModEntry{std::move(name), std::move(url), std::nullopt, std::string(64, 'a'), size};
}

inline std::vector<ModEntry> cdn_entries(std::size_t count, std::uint64_t size) {
  std::vector<ModEntry> files;
  for (std::size_t i = 0; i < count; ++i) {
    files.push_back(cdn_entry("mod-" + std::to_string(i) + ".jar", size));
  }
  return files;
}

template <typename T, typename F>
T changed(T value, F change) {
  change(value);
  return value;
}

struct RuleCase {
  const char* name;
  ModManifest manifest;
  std::string error;  // empty: valid
};

template <typename Validate>
void expect_rule_cases(std::span<const RuleCase> cases, Validate validate) {
  for (const auto& c : cases) {
    const std::expected<void, std::string> valid = validate(c.manifest);
    if (c.error.empty()) {
      EXPECT_TRUE(valid) << c.name << ": " << valid.error();
    } else {
      ASSERT_FALSE(valid) << c.name;
      EXPECT_EQ(valid.error(), c.error) << c.name;
    }
  }
}

}  // namespace vesk::install::testing
