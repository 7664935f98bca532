#pragma once
// Where the approved game's files live below a game folder (relative paths,
// '/'-separated), shared by the installer and the launch plan. Pure functions,
// thread-safe.

#include <string>
#include <string_view>

namespace vesk::install {

// "versions/26.3/26.3.json" and "versions/26.3/26.3.jar".
[[nodiscard]] std::string version_document_rel();
[[nodiscard]] std::string client_jar_rel();
// "versions/fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.json" and its ".jar".
[[nodiscard]] std::string loader_profile_rel();
[[nodiscard]] std::string loader_client_jar_rel();
// "assets/indexes/{id}.json", "assets/log_configs/{id}", "assets/objects/{first two}/{hash}".
[[nodiscard]] std::string asset_index_rel(std::string_view id);
[[nodiscard]] std::string log_config_rel(std::string_view id);
[[nodiscard]] std::string asset_object_rel(std::string_view hash);
// "libraries/{path}".
[[nodiscard]] std::string library_rel(std::string_view path);

}  // namespace vesk::install
