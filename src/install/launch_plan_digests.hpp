#pragma once
// The digest checks a launch plan is going to make, found ahead of its walk so that they
// can all be hashed at once: the game's allowed libraries, the client jar, the asset
// index, every asset object the index lists and the logging configuration. Only a
// guess at the walk: a malformed entry is left out here and met by the walk itself,
// and the asset index is read before it is verified only to learn what to hash. Reads the asset
// index only; thread-safe.

#include <vector>

#include <nlohmann/json.hpp>

#include "install/launch_plan.hpp"
#include "install/parallel_digest.hpp"

namespace vesk::install {

// Paths relative to the request's shared folder.
[[nodiscard]] std::vector<RelativeDigestCheck> launch_plan_digest_checks(const nlohmann::json& document,
                                                                         const LaunchPlanRequest& request);

}  // namespace vesk::install
