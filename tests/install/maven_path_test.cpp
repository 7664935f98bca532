#include "install/maven_path.hpp"

#include <gtest/gtest.h>

namespace vesk::install {
namespace {

TEST(MavenPath, Table) {
  const std::unexpected<std::string> refused(std::string("Neplatná Maven souřadnice."));
  struct Case {
    const char* coordinate;
    std::expected<std::string, std::string> expected;
  };
  const Case cases[] = {
      {"net.fabricmc:fabric-loader:0.20.1", "net/fabricmc/fabric-loader/0.20.1/fabric-loader-0.20.1.jar"},
      {"org.lwjgl:lwjgl:3.3.3:natives-linux", "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar"},
      {"a_b:c+d:1-2", "a_b/c+d/1-2/c+d-1-2.jar"},
      {"group:artifact", refused},
      {"a:b:c:d:e", refused},
      {"a::c", refused},
      {"a:..:c", refused},
      {"a:.:c", refused},
      {"a/b:c:d", refused},
      {"a b:c:d", refused},
      {"a:b:", refused},
      {"", refused},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(maven_path(c.coordinate), c.expected) << c.coordinate;
  }
}

}  // namespace
}  // namespace vesk::install
