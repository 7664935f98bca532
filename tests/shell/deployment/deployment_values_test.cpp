// The Core API origin and start line of a deployment, built once against the production values
// and once against the stand-in values ./scripts/run.sh builds (VESK_EXPECTED_DEPLOYMENT names
// which). The production origin must fail closed; the stand-in build must say what it is.

#include <gtest/gtest.h>

#include <string>

#include "common/url.hpp"
#include "shell/deployment_notice.hpp"

namespace vesk::testing {
namespace {

const std::string expected_deployment = VESK_EXPECTED_DEPLOYMENT;

TEST(DeploymentValues, TheCoreApiOriginFitsTheDeployment) {
  auto origin = url::Url::parse(deployment::core_api_origin);
  ASSERT_TRUE(origin) << deployment::core_api_origin;
  const std::string host(origin->host().value_or(""));
  if (expected_deployment == "production") {
    EXPECT_EQ(deployment::name, "production");
    EXPECT_EQ(origin->scheme(), "https") << "the production build never talks plain HTTP";
    EXPECT_TRUE(host.ends_with(".invalid")) << host << ": an unknown origin must not resolve";
  } else {
    EXPECT_EQ(deployment::name, "stand-in");
    EXPECT_EQ(origin->href(), "http://127.0.0.1:3000/") << "the stand-in Core API of ./scripts/run.sh";
  }
}

TEST(DeploymentValues, OnlyABuildThatIsNotTheProductSaysSoAtStart) {
  const std::string notice = shell::deployment_notice();
  if (expected_deployment == "production") {
    EXPECT_EQ(notice, "");
  } else {
    EXPECT_EQ(notice,
              "Wendrel Vesk: stand-in build (local runs only): Core API http://127.0.0.1:3000, downloads from the "
              "public hosts");
  }
}

}  // namespace
}  // namespace vesk::testing
