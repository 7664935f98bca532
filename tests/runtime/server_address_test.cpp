#include "runtime/server_address.hpp"

#include <gtest/gtest.h>

namespace vesk::runtime {
namespace {

TEST(ServerAddress, Table) {
  struct Case {
    const char* name;
    std::string host;
    std::uint16_t port;
    std::expected<std::string, std::string> expected;
  };
  const std::string refused = "Invalid server address";
  const std::string long_host = std::string(249, 'a') + ".com";  // 253
  const Case cases[] = {
      {"plain", "mc.example.net", 25565, "mc.example.net:25565"},
      {"port 1", "a.b", 1, "a.b:1"},
      {"port 65535", "A-1.b", 65535, "A-1.b:65535"},
      {"253 characters", long_host, 25565, long_host + ":25565"},
      {"254 characters", long_host + "m", 25565, std::unexpected(refused)},
      {"single name with a dot", "localhost.", 25565, "localhost.:25565"},
      {"single name without a dot", "localhost", 25565, std::unexpected(refused)},
      {"leading dot and dash", ".-a", 7, ".-a:7"},
      {"underscore", "mc_1.example.net", 25565, std::unexpected(refused)},
      {"colon", "mc.example.net:1", 25565, std::unexpected(refused)},
      {"non-ASCII", "m\xc3\xa9.net", 25565, std::unexpected(refused)},
      {"empty", "", 25565, std::unexpected(refused)},
      {"port 0", "mc.example.net", 0, std::unexpected(refused)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(server_address(c.host, c.port), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vesk::runtime
