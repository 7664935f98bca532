#include "platform/memory_credential_store.hpp"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

using Read = std::expected<std::optional<std::string>, std::string>;

TEST(MemoryCredentialStore, KeepsEntriesPerServiceAndAccount) {
  MemoryCredentialStore store;
  EXPECT_EQ(store.read("s", "a"), Read(std::nullopt));
  ASSERT_TRUE(store.write("s", "a", "one").has_value());
  ASSERT_TRUE(store.write("s", "b", "two").has_value());
  EXPECT_EQ(store.read("s", "a"), Read("one"));
  EXPECT_EQ(store.remove("s", "a"), true);
  EXPECT_EQ(store.remove("s", "a"), false);
  EXPECT_EQ(store.read("s", "b"), Read("two"));
  store.set_unavailable(true);
  EXPECT_FALSE(store.read("s", "b").has_value());
  EXPECT_FALSE(store.write("s", "b", "x").has_value());
  EXPECT_FALSE(store.remove("s", "b").has_value());
}

}  // namespace
}  // namespace vesk::platform
