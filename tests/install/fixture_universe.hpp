#pragma once
// A small copy of the publisher's and loader's world, generated at test time and served
// over loopback TLS under the real download host names: a Java runtime index with a build
// manifest for Windows and one for Linux, a version document with libraries of every rule
// and native kind of both systems (only those of the world's game platform served), an asset
// index with a shared hash, a Fabric profile with time fields and loader libraries, and
// the tiny files they name. Their digests come back as the pins an installer is given.
// The benchmark uses the same world at a larger scale.
//
// Thread-safety: built once; the server's handlers read the file table under a lock, so
// tests may add files and overrides while it runs.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "hex_text.hpp"
#include "install/install_sources.hpp"
#include "platform/game_platform.hpp"
#include "routines/http_client.hpp"
#include "support/test_ca.hpp"
#include "support/tls_server.hpp"

namespace vesk::install::testing {

struct UniverseScale {
  std::size_t asset_objects = 6;  // distinct objects; one more name shares the first hash
  std::size_t min_asset_bytes = 16;
  std::size_t max_asset_bytes = 64;
  std::size_t extra_libraries = 0;  // plain publisher libraries beyond the rule cases
  std::size_t library_bytes = 48;
  std::uint32_t seed = 7;
  // When set, the body of the pinned loader library (a real jar for a game that runs).
  std::string loader_jar;
  // When set, bodies live in files here instead of memory (large worlds).
  std::filesystem::path body_folder;

  static UniverseScale without_assets() {
    UniverseScale scale;
    scale.asset_objects = 0;
    return scale;
  }
};

class FixtureUniverse {
 public:
  // The world as the given game platform installs it (this build's system by default): its
  // sources carry that platform, and the counts below are its counts.
  [[nodiscard]] static std::expected<std::unique_ptr<FixtureUniverse>, std::string> start(
      UniverseScale scale = {}, const platform::GamePlatform& game_platform = platform::game_platform());

  vesk::testing::TlsServer& server() { return *server_; }
  const vesk::testing::TestCa& ca() const { return *ca_; }
  const routines::HttpClient& client() const { return *client_; }
  [[nodiscard]] std::expected<routines::HttpClient, std::string> make_client(
      routines::HttpClientOptions options = {}) const;
  // Hosts of the build settings, pins of this world.
  [[nodiscard]] InstallSources sources() const { return sources_; }

  // Serves bytes at https://{host}{path}; answers its download entry {"url","sha1","size"}.
  nlohmann::json add_file(const std::string& host, const std::string& path, std::string body);
  // Serves a JSON document (pretty) at a path; answers its download entry.
  nlohmann::json add_json(const std::string& host, const std::string& path, const nlohmann::json& value);
  // Called for every request the file table answers (before the answer).
  void set_observer(std::function<void(const vesk::testing::ServerRequest&)> observer);

  // What the world holds.
  platform::GamePlatform game_platform;
  std::size_t java_files = 0;     // "file" entries of the manifest
  std::size_t library_batch = 0;  // items of the libraries batch (client, libraries, index, logging)
  std::size_t asset_names = 0;    // members of the index's "objects"
  std::size_t unique_assets = 0;  // distinct hashes
  std::size_t classpath_entries = 0;
  std::size_t jvm_arguments = 0;
  std::size_t game_arguments = 0;
  std::string java_manifest_sha1;
  std::string java_index_path;
  nlohmann::json version_document;          // as served
  nlohmann::json fabric_profile;            // as served (with time fields)
  std::vector<std::string> game_file_urls;  // every file the game installation fetches
  std::uint64_t game_file_bytes = 0;

 private:
  FixtureUniverse() = default;
  void build(const UniverseScale& scale);
  vesk::testing::ServerResponse answer(const vesk::testing::ServerRequest& request);

  std::unique_ptr<vesk::testing::TestCa> ca_;
  std::unique_ptr<vesk::testing::TlsServer> server_;
  std::unique_ptr<routines::HttpClient> client_;
  InstallSources sources_;
  mutable std::mutex mutex_;
  struct Body {
    std::shared_ptr<const std::string> bytes;  // in memory, or
    std::filesystem::path file;                // on disk
  };
  std::map<std::string, Body> files_;  // request path -> body
  std::filesystem::path body_folder_;
  std::size_t body_files_ = 0;
  std::function<void(const vesk::testing::ServerRequest&)> observer_;
};

}  // namespace vesk::install::testing
