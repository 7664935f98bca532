#pragma once
// The line a build that is not the product says at start, so it is never mistaken for the
// product; empty for the production build. Header-only, so a test builds it against each
// deployment's values.

#include <string>

#include "vesk/app_identity.hpp"
#include "vesk/deployment.hpp"
#include "vesk/deployment_transport.hpp"

namespace vesk::shell {

inline bool is_production_deployment() { return deployment::name == "production"; }

inline std::string deployment_notice() {
  if (is_production_deployment()) return {};
  const char* downloads = deployment::connect_to.empty() ? "from the public hosts" : "from loopback";
  return std::string(app::product_name) + ": " + std::string(deployment::name) + " build (" +
         std::string(deployment::purpose) + "): Core API " + std::string(deployment::core_api_origin) + ", downloads " +
         downloads;
}

}  // namespace vesk::shell
