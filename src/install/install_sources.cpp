#include "install/install_sources.hpp"

#include "vesk/deployment.hpp"

namespace vesk::install {

std::string InstallSources::java_index_url() const {
  return "https://" + java_index_host + "/v1/products/java-runtime/" + java_index_segment + "/all.json";
}

std::string InstallSources::version_document_url() const {
  return "https://" + version_metadata_host + "/v1/packages/" + pins.version_document_sha1 + "/" + game_version +
         ".json";
}

std::string InstallSources::fabric_profile_url() const {
  return "https://" + fabric_meta_host + "/v2/versions/loader/" + game_version + "/" + loader_version + "/profile/json";
}

std::string InstallSources::asset_url(const std::string& hash) const {
  return "https://" + asset_host + "/" + hash.substr(0, 2) + "/" + hash;
}

InstallSources default_install_sources() {
  namespace d = vesk::deployment;
  return InstallSources{
      .java_index_host = std::string(d::java_runtime_index_host),
      .java_index_segment = std::string(d::java_runtime_index_segment),
      .version_metadata_host = std::string(d::version_metadata_host),
      .fabric_meta_host = std::string(d::fabric_meta_host),
      .asset_host = std::string(d::asset_object_host),
      .pins =
          GamePins{
              .version_document_sha1 = std::string(d::version_document_sha1),
              .alternate_version_document_sha1 = std::string(d::alternate_version_document_sha1),
              .fabric_profile_sha256 = std::string(d::fabric_profile_sha256),
              .fabric_loader_library_sha256 = std::string(d::fabric_loader_library_sha256),
          },
  };
}

}  // namespace vesk::install
