#include "install/game_layout.hpp"

#include "install/install_sources.hpp"

namespace vesk::install {
namespace {

std::string version_file(std::string_view id, std::string_view extension) {
  std::string rel = "versions/";
  rel.append(id).append("/").append(id).append(extension);
  return rel;
}

}  // namespace

std::string version_document_rel() { return version_file(game_version, ".json"); }
std::string client_jar_rel() { return version_file(game_version, ".jar"); }
std::string loader_profile_rel() { return version_file(loader_profile_id, ".json"); }
std::string loader_client_jar_rel() { return version_file(loader_profile_id, ".jar"); }

std::string asset_index_rel(std::string_view id) { return "assets/indexes/" + std::string(id) + ".json"; }
std::string log_config_rel(std::string_view id) { return "assets/log_configs/" + std::string(id); }

std::string asset_object_rel(std::string_view hash) {
  return "assets/objects/" + std::string(hash.substr(0, 2)) + "/" + std::string(hash);
}

std::string library_rel(std::string_view path) { return "libraries/" + std::string(path); }

}  // namespace vesk::install
