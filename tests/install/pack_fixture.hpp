#pragma once
// Test packs for the pack tests: a plain-HTTP Core API stand-in on loopback that serves
// test-pack artifacts ("/api/v1/game/artifacts/{version}/{name}"), manifests of the test
// pack kind (which the managed pack rules accept with those paths), and a snapshot of a
// folder's files for before/after comparisons. One test thread at a time.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/digest.hpp"
#include "install/pack_manifest.hpp"
#include "support/temp_tree.hpp"
#include "support/tls_server.hpp"

namespace vesk::install::testing {

inline ModManifest test_pack(std::string version, std::vector<ModEntry> files) {
  return ModManifest{.version = std::move(version),
                     .minecraft_version = "1.21.1",
                     .fabric_version = "0.16.14",
                     .test_only = false,
                     .files = std::move(files)};
}

class ArtifactServer {
 public:
  ArtifactServer() {
    auto started = vesk::testing::TlsServer::start({.plain_http = true});
    if (started) server_ = std::move(*started);
  }
  bool running() const { return server_ != nullptr; }
  vesk::testing::TlsServer& server() { return *server_; }
  std::string origin() const { return server_->origin(); }

  static std::string artifact_path(std::string_view version, std::string_view name) {
    std::string encoded;
    for (char c : name) encoded += c == '+' ? std::string("%2B") : std::string(1, c);
    return "/api/v1/game/artifacts/" + std::string(version) + "/" + encoded;
  }

  // Serves the bytes and answers the entry that names them.
  ModEntry add(std::string_view version, std::string_view name, const std::string& bytes) {
    const auto path = artifact_path(version, name);
    server_->route(path, [bytes](const vesk::testing::ServerRequest&) {
      return vesk::testing::ServerResponse::text(200, bytes, "application/java-archive");
    });
    return ModEntry{.filename = std::string(name),
                    .url = path,
                    .sha512 = std::nullopt,
                    .sha256 = *digest_hex(DigestKind::sha256, bytes),
                    .size = bytes.size()};
  }

  std::size_t requests_for(std::string_view path) const {
    std::size_t count = 0;
    for (const auto& request : server_->log()) count += request.path == path ? 1 : 0;
    return count;
  }

 private:
  std::unique_ptr<vesk::testing::TlsServer> server_;
};

// Every file below a folder: relative path -> bytes; folders as "name/" -> "".
inline std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
    const auto rel = std::filesystem::relative(entry.path(), folder).generic_string();
    if (entry.is_directory()) {
      files[rel + "/"] = "";
    } else {
      files[rel] = vesk::testing::TempTree::read(entry.path());
    }
  }
  return files;
}

// The files a mods folder holds for a pack: each file's bytes and the receipt.
inline std::map<std::string, std::string> expected_mods(const ModManifest& manifest,
                                                        const std::map<std::string, std::string>& bytes) {
  std::map<std::string, std::string> files;
  for (const auto& entry : manifest.files) files[entry.filename] = bytes.at(entry.filename);
  files[".poltaru-receipt.json"] = write_mod_manifest(manifest);
  return files;
}

}  // namespace vesk::install::testing
