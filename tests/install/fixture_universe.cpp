#include "fixture_universe.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "install/canonical_json.hpp"
#include "install/maven_path.hpp"
#include "install/rules.hpp"
#include "support/tls_test_transport.hpp"

namespace vesk::install::testing {
namespace {

using nlohmann::json;

constexpr const char* meta_host = "piston-meta.mojang.com";
constexpr const char* data_host = "piston-data.mojang.com";
constexpr const char* library_host = "libraries.minecraft.net";
constexpr const char* maven_host = "maven.fabricmc.net";

std::string random_bytes(std::mt19937& rng, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t i = 0;
  while (i < size) {
    const auto word = static_cast<std::uint32_t>(rng());
    for (int k = 0; k < 4 && i < size; ++k, ++i) {
      bytes[i] = static_cast<char>((word >> (8 * k)) & 0xffu);
    }
  }
  return bytes;
}

json library(const std::string& name, const json& artifact, const json& rules = nullptr) {
  json entry{{"name", name}, {"downloads", {{"artifact", artifact}}}};
  if (!rules.is_null()) {
    entry["rules"] = rules;
  }
  return entry;
}

// The whole body file in one read into a buffer of its size: the benchmark serves
// thousands of them, and a slow server read would hide the client's own cost.
bool read_body_file(const std::filesystem::path& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok && done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      ok = n > 0;
      done += ok ? static_cast<std::size_t>(n) : 0;
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace

std::expected<std::unique_ptr<FixtureUniverse>, std::string> FixtureUniverse::start(
    UniverseScale scale, const platform::GamePlatform& game_platform) {
  auto universe = std::unique_ptr<FixtureUniverse>(new FixtureUniverse());
  auto ca = vesk::testing::TestCa::create(vesk::testing::TestCa::default_dns_names());
  if (!ca) {
    return std::unexpected(ca.error());
  }
  universe->ca_ = std::make_unique<vesk::testing::TestCa>(std::move(*ca));
  auto server = vesk::testing::TlsServer::start({.ca = universe->ca_.get()});
  if (!server) {
    return std::unexpected(server.error());
  }
  universe->server_ = std::move(*server);
  FixtureUniverse* self = universe.get();
  universe->server_->set_fallback(
      [self](const vesk::testing::ServerRequest& request) { return self->answer(request); });
  auto client = universe->make_client();
  if (!client) {
    return std::unexpected(client.error());
  }
  universe->client_ = std::make_unique<routines::HttpClient>(std::move(*client));
  universe->game_platform = game_platform;
  universe->build(scale);
  return universe;
}

std::expected<routines::HttpClient, std::string> FixtureUniverse::make_client(
    routines::HttpClientOptions options) const {
  return routines::HttpClient::create(
      vesk::testing::loopback_client_options(server_->port(), *ca_, std::move(options)));
}

json FixtureUniverse::add_file(const std::string& host, const std::string& path, std::string body) {
  json entry{{"url", "https://" + host + path}, {"sha1", sha1_hex(body)}, {"size", body.size()}};
  std::lock_guard lock(mutex_);
  if (!body_folder_.empty()) {
    const auto file = body_folder_ / std::to_string(body_files_++);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << body;
    files_[path] = Body{nullptr, file};
  } else {
    files_[path] = Body{std::make_shared<const std::string>(std::move(body)), {}};
  }
  return entry;
}

json FixtureUniverse::add_json(const std::string& host, const std::string& path, const json& value) {
  return add_file(host, path, value.dump(2));
}

void FixtureUniverse::set_observer(std::function<void(const vesk::testing::ServerRequest&)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

vesk::testing::ServerResponse FixtureUniverse::answer(const vesk::testing::ServerRequest& request) {
  std::shared_ptr<const std::string> body;
  std::filesystem::path body_file;
  std::function<void(const vesk::testing::ServerRequest&)> observer;
  {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(request.path);
    if (found != files_.end()) {
      body = found->second.bytes;
      body_file = found->second.file;
    }
    observer = observer_;
  }
  vesk::testing::ServerResponse response;
  const bool found = body != nullptr || (!body_file.empty() && read_body_file(body_file, response.body));
  if (observer) {
    observer(request);
  }
  if (!found) {
    return vesk::testing::ServerResponse::text(404, "not here", "text/plain");
  }
  if (body) {
    response.body = *body;
  }
  response.headers.emplace_back("Content-Type", "application/octet-stream");
  return response;
}

void FixtureUniverse::build(const UniverseScale& scale) {
  sources_ = default_install_sources();
  body_folder_ = scale.body_folder;
  std::mt19937 rng(scale.seed);
  const auto object_path = [](const std::string& body, const std::string& name) {
    return "/v1/objects/" + sha1_hex(body) + "/" + name;
  };
  const auto data_file = [&](const std::string& name, std::string body) {
    const std::string path = object_path(body, name);
    return add_file(data_host, path, std::move(body));
  };

  // Java runtime: for each system a manifest of directories, files (one executable) and a
  // licence link; the index lists both, and this world's system is the one counted.
  const auto java_manifest = [&](const platform::GamePlatform& side) {
    json files = json::object();
    std::size_t count = 0;
    const auto java_file = [&](const std::string& name, std::string body, bool executable) {
      json raw = data_file(name.substr(name.rfind('/') + 1), std::move(body));
      files[name] = json{{"type", "file"}, {"executable", executable}, {"downloads", {{"raw", raw}}}};
      ++count;
    };
    const std::string legal(side.java_licence_folder);
    for (const std::string& folder :
         {std::string("bin"), std::string("lib"), legal + "java.base", legal + "java.desktop"}) {
      files[folder] = json{{"type", "directory"}};
    }
    java_file(std::string(side.java_exe), "#!/bin/sh\nexit 0\n", true);
    java_file("release", "IMPLEMENTOR=\"Fixture\"\nJAVA_VERSION=\"25.0.1\"\n", false);
    java_file("lib/modules", random_bytes(rng, 300), false);
    java_file(legal + "java.desktop/LICENSE", "licence text\n", false);
    files[legal + "java.base/LICENSE"] = json{{"type", "link"}, {"target", "../java.desktop/LICENSE"}};
    const std::string manifest_text = json{{"files", files}}.dump(2);
    const std::string sha1 = sha1_hex(manifest_text);
    json entry = add_file(meta_host, "/v1/packages/" + sha1 + "/manifest.json", manifest_text);
    if (side.java_runtime_key == game_platform.java_runtime_key) {
      java_files = count;
      java_manifest_sha1 = sha1;
    }
    return json{
        {"java-runtime-epsilon",
         json::array({json{{"version", {{"name", "21.0.7"}}}, {"manifest", {{"sha1", "bad"}}}},
                      json{{"version", {{"name", "25"}}}}, json{{"version", {{"name", "25.0.1"}}}, {"manifest", entry}},
                      json{{"version", {{"name", "25.0.2"}}}, {"manifest", {{"sha1", "bad"}}}}})}};
  };
  json index = json::object();
  for (const auto* side : {&platform::windows_game_platform(), &platform::linux_game_platform()}) {
    index[std::string(side->java_runtime_key)] = java_manifest(*side);
  }
  index["mac-os-arm64"] = json::object();
  const std::string segment = sha1_hex("fixture runtime index revision");
  java_index_path = "/v1/products/java-runtime/" + segment + "/all.json";
  add_json(meta_host, java_index_path, index);

  // Publisher libraries: every rule and native kind of both systems; only those this world's
  // system wants are served, so fetching any other fails the installation.
  json libraries = json::array();
  std::size_t wanted = 0;
  const auto add_library = [&](const std::string& name, const std::string& path, const json& rules) {
    json probe = library(name, json::object(), rules);
    const bool allowed = *rules_allow(probe, game_platform);
    if (allowed && is_wanted_library(path, game_platform)) {
      json artifact = add_file(library_host, "/" + path, random_bytes(rng, scale.library_bytes));
      artifact["path"] = path;
      libraries.push_back(library(name, artifact, rules));
      ++wanted;
    } else {
      json artifact{{"path", path},
                    {"url", "https://" + std::string(library_host) + "/" + path},
                    {"sha1", std::string(40, '0')},
                    {"size", 1}};
      libraries.push_back(library(name, artifact, rules));
    }
  };
  const auto only = [](const char* os) { return json::array({json{{"action", "allow"}, {"os", {{"name", os}}}}}); };
  add_library("com.mojang:plain:1.0", "com/mojang/plain/1.0/plain-1.0.jar", nullptr);
  add_library("com.mojang:winonly:1.0", "com/mojang/winonly/1.0/winonly-1.0.jar", only("windows"));
  add_library("com.mojang:linuxonly:1.0", "com/mojang/linuxonly/1.0/linuxonly-1.0.jar", only("linux"));
  add_library("com.mojang:osxonly:1.0", "com/mojang/osxonly/1.0/osxonly-1.0.jar", only("osx"));
  add_library("com.mojang:notwin:1.0", "com/mojang/notwin/1.0/notwin-1.0.jar",
              json::array({json{{"action", "allow"}}, json{{"action", "disallow"}, {"os", {{"name", "windows"}}}}}));
  add_library("com.mojang:arch:1.0", "com/mojang/arch/1.0/arch-1.0.jar",
              json::array({json{{"action", "allow"}, {"os", {{"arch", "64"}}}}}));
  add_library("com.mojang:winten:1.0", "com/mojang/winten/1.0/winten-1.0.jar",
              json::array({json{{"action", "allow"}, {"os", {{"name", "windows"}, {"version", "^10\\."}}}}}));
  add_library("com.mojang:demo:1.0", "com/mojang/demo/1.0/demo-1.0.jar",
              json::array({json{{"action", "allow"}, {"features", {{"is_demo_user", true}}}}}));
  for (const char* os : {"windows", "linux"}) {
    const std::string kind = std::string("natives-") + os;
    const std::vector<std::string> processors = std::string(os) == "windows"
                                                    ? std::vector<std::string>{"", "-arm64", "-x86"}
                                                    : std::vector<std::string>{"", "-arm64", "-arm32"};
    for (const auto& processor : processors) {
      add_library("org.lwjgl:lwjgl:3.3.3:" + kind + processor,
                  "org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-" + kind + processor + ".jar", only(os));
    }
  }
  libraries.push_back(json{{"name", "com.mojang:noartifact:1.0"}});
  for (std::size_t i = 0; i < scale.extra_libraries; ++i) {
    const std::string id = "extra" + std::to_string(i);
    add_library("com.mojang:" + id + ":1.0", "com/mojang/" + id + "/1.0/" + id + "-1.0.jar", nullptr);
  }

  // Assets: distinct objects plus one more name for the first hash.
  json objects = json::object();
  std::uniform_int_distribution<std::size_t> asset_size(scale.min_asset_bytes, scale.max_asset_bytes);
  std::string first_hash;
  std::uint64_t first_size = 0;
  for (std::size_t i = 0; i < scale.asset_objects; ++i) {
    std::string body = random_bytes(rng, asset_size(rng));
    const std::string hash = sha1_hex(body);
    const std::uint64_t size = body.size();
    if (i == 0) {
      first_hash = hash;
      first_size = size;
    }
    game_file_urls.push_back("https://" + sources_.asset_host + "/" + hash.substr(0, 2) + "/" + hash);
    game_file_bytes += size;
    add_file("resources.download.minecraft.net", "/" + hash.substr(0, 2) + "/" + hash, std::move(body));
    objects["minecraft/sounds/s" + std::to_string(i) + ".ogg"] = json{{"hash", hash}, {"size", size}};
  }
  if (scale.asset_objects > 0) {
    objects["minecraft/sounds/shared.ogg"] = json{{"hash", first_hash}, {"size", first_size}};
  }
  asset_names = objects.size();
  unique_assets = scale.asset_objects;
  const json asset_index_doc{{"objects", objects}};
  const std::string asset_index_text = asset_index_doc.dump(2);
  json asset_index = add_file(meta_host, "/v1/packages/" + sha1_hex(asset_index_text) + "/30.json", asset_index_text);
  asset_index["id"] = "30";
  asset_index["totalSize"] = game_file_bytes;

  json client = data_file("client.jar", random_bytes(rng, 500));
  json logging_file = data_file("client-1.21.2.xml", "<Configuration/>\n");
  logging_file["id"] = "client-1.21.2.xml";

  version_document = json{
      {"id", "26.3"},
      {"type", "release"},
      {"mainClass", "net.minecraft.client.main.Main"},
      {"javaVersion", {{"component", "java-runtime-epsilon"}, {"majorVersion", 25}}},
      {"downloads", {{"client", client}}},
      {"assetIndex", asset_index},
      {"logging", {{"client", {{"argument", "-Dlog4j.configurationFile=${path}"}, {"file", logging_file}}}}},
      {"libraries", libraries},
      {"arguments",
       {{"game",
         json::array({"--username", "${auth_player_name}", "--accessToken", "${auth_access_token}",
                      json{{"rules", json::array({json{{"action", "allow"}, {"features", {{"is_demo_user", true}}}}})},
                           {"value", "--demo"}}})},
        {"jvm",
         json::array({json{{"rules", only("windows")}, {"value", json::array({"-XX:HeapDumpPath=x", "-Dos.name=W"})}},
                      json{{"rules", only("osx")}, {"value", "-XstartOnFirstThread"}},
                      json{{"rules", only("linux")}, {"value", "-Dos.name=L"}},
                      "-Djava.library.path=${natives_directory}", "-cp", "${classpath}"})}}},
  };
  const std::string document_text = version_document.dump(2);
  const std::string document_sha1 = sha1_hex(document_text);
  add_file(meta_host, "/v1/packages/" + document_sha1 + "/26.3.json", document_text);

  // Loader profile with its time fields; the loader library states no digest of its own.
  json loader_libraries = json::array();
  std::size_t loader_count = 0;
  const auto loader_library = [&](const std::string& name, const std::string& base, bool with_sha256,
                                  bool with_size) -> std::string {
    const std::string path = *maven_path(name);
    std::string body = random_bytes(rng, scale.library_bytes);
    if (name == pinned_loader_library && !scale.loader_jar.empty()) {
      body = scale.loader_jar;
    }
    const std::string sha256 = sha256_hex(body);
    json entry{{"name", name}, {"url", base}};
    if (with_sha256) {
      entry["sha256"] = sha256;
      entry["sha1"] = sha1_hex(body);
    }
    if (with_size) {
      entry["size"] = body.size();
    }
    std::string trimmed = base;
    while (trimmed.ends_with('/')) {
      trimmed.pop_back();
    }
    game_file_urls.push_back(trimmed + "/" + path);
    game_file_bytes += body.size();
    add_file(maven_host, "/" + path, std::move(body));
    loader_libraries.push_back(entry);
    ++loader_count;
    return sha256;
  };
  loader_library("org.ow2.asm:asm:9.9", "https://maven.fabricmc.net/", true, true);
  loader_library("net.fabricmc:intermediary:26.3", "https://maven.fabricmc.net//", true, false);
  const std::string loader_sha256 = loader_library("net.fabricmc:fabric-loader:0.20.1", "https://maven.fabricmc.net",
                                                   false, true);
  fabric_profile = json{
      {"id", "fabric-loader-0.20.1-26.3"},
      {"inheritsFrom", "26.3"},
      {"type", "release"},
      {"mainClass", "net.fabricmc.loader.impl.launch.knot.KnotClient"},
      {"releaseTime", "2026-12-01T10:00:00+0000"},
      {"time", "2026-12-26T08:00:00+0000"},
      {"arguments",
       {{"game", json::array()}, {"jvm", json::array({"-DFabricMcEmu= net.minecraft.client.main.Main "})}}},
      {"libraries", loader_libraries},
  };
  add_json("meta.fabricmc.net", "/v2/versions/loader/26.3/0.20.1/profile/json", fabric_profile);
  json pinned_profile = fabric_profile;
  pinned_profile.erase("time");
  pinned_profile.erase("releaseTime");

  for (const auto& lib : libraries) {
    if (lib.contains("downloads")) {
      const auto& artifact = lib["downloads"]["artifact"];
      if (artifact["sha1"] != std::string(40, '0')) {
        game_file_urls.push_back(artifact["url"]);
        game_file_bytes += artifact["size"].get<std::uint64_t>();
      }
    }
  }
  for (const json* entry : {&client, &logging_file, &asset_index}) {
    game_file_urls.push_back((*entry)["url"]);
    game_file_bytes += (*entry)["size"].get<std::uint64_t>();
  }

  library_batch = 1 + wanted + loader_count + 2;
  classpath_entries = loader_count + wanted + 1;
  // The document's own arguments of this world's system (two on Windows, one on Linux), the
  // three plain ones and the profile's one.
  jvm_arguments = (game_platform.rules_os_name == "windows" ? 2 : 1) + 3 + 1;
  game_arguments = 4;

  sources_.java_index_segment = segment;
  sources_.game_platform = game_platform;
  sources_.pins = GamePins{
      .version_document_sha1 = document_sha1,
      .alternate_version_document_sha1 = sha1_hex(version_document.dump()),
      .fabric_profile_sha256 = sha256_hex(canonical_json_text(pinned_profile)),
      .fabric_loader_library_sha256 = loader_sha256,
  };
}

}  // namespace vesk::install::testing
