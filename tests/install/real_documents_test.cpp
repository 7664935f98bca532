// The publisher's real version document of Minecraft 1.21.11 and a real Fabric loader profile
// (tests/data/game, as their hosts serve them), installed and planned on each game platform
// record. The game files are tiny stand-ins: the test gives each library, the client jar and the
// logging configuration its own bytes and digest and names the release and the profile as the
// pinned ones, and keeps everything else as published: every library, its rules and its order,
// the argument lists. What each record installs, counts as natives, puts on the classpath and
// passes as arguments is then compared with a reading of the rules written out below.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fixture_universe.hpp"
#include "install/canonical_json.hpp"
#include "install/java_runtime.hpp"
#include "install/launch_plan.hpp"
#include "install/maven_path.hpp"
#include "install/minecraft_install.hpp"
#include "platform/game_platform.hpp"
#include "platform/path_list.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FixtureUniverse;
using testing::sha1_hex;
using testing::sha256_hex;
using vesk::testing::TempTree;

json read_data(const std::string& name) {
  return json::parse(TempTree::read(fs::path(VESK_TEST_DATA_DIR) / "game" / name));
}

enum On { both, linux_only, windows_only, neither };

// Every library of the 1.21.11 document in its order, and where its rules let it in for a 64-bit
// x86 system: no rules is everywhere; "os" "linux", "windows" or "osx" is that system only; the
// arm64 and x86 native archives of Windows are refused by their suffix although their rule
// allows Windows. Netty's "linux-aarch_64" classifier is no native-archive suffix, so Linux
// takes it.
struct Library {
  const char* name;
  On on;
  bool native = false;  // a native archive of the system that takes it
};

const std::vector<Library>& document_libraries() {
  static const std::vector<Library> libraries = [] {
    std::vector<Library> out = {
        {"at.yawk.lz4:lz4-java:1.8.1", both},
        {"ca.weblite:java-objc-bridge:1.1", neither},
        {"com.azure:azure-json:1.4.0", both},
        {"com.github.oshi:oshi-core:6.9.0", both},
        {"com.google.code.gson:gson:2.13.2", both},
        {"com.google.guava:failureaccess:1.0.3", both},
        {"com.google.guava:guava:33.5.0-jre", both},
        {"com.ibm.icu:icu4j:77.1", both},
        {"com.microsoft.azure:msal4j:1.23.1", both},
        {"com.mojang:authlib:7.0.61", both},
        {"com.mojang:blocklist:1.0.10", both},
        {"com.mojang:brigadier:1.3.10", both},
        {"com.mojang:datafixerupper:9.0.19", both},
        {"com.mojang:jtracy:1.0.37", both},
        {"com.mojang:jtracy:1.0.37:natives-linux", linux_only, true},
        {"com.mojang:jtracy:1.0.37:natives-macos", neither},
        {"com.mojang:jtracy:1.0.37:natives-macos-arm64", neither},
        {"com.mojang:jtracy:1.0.37:natives-windows", windows_only, true},
        {"com.mojang:logging:1.6.11", both},
        {"com.mojang:patchy:2.2.10", both},
        {"com.mojang:text2speech:1.18.11", both},
        {"commons-codec:commons-codec:1.19.0", both},
        {"commons-io:commons-io:2.20.0", both},
        {"io.netty:netty-buffer:4.2.7.Final", both},
        {"io.netty:netty-codec-base:4.2.7.Final", both},
        {"io.netty:netty-codec-compression:4.2.7.Final", both},
        {"io.netty:netty-codec-http:4.2.7.Final", both},
        {"io.netty:netty-common:4.2.7.Final", both},
        {"io.netty:netty-handler:4.2.7.Final", both},
        {"io.netty:netty-resolver:4.2.7.Final", both},
        {"io.netty:netty-transport-classes-epoll:4.2.7.Final", both},
        {"io.netty:netty-transport-classes-kqueue:4.2.7.Final", both},
        {"io.netty:netty-transport-native-epoll:4.2.7.Final:linux-aarch_64", linux_only},
        {"io.netty:netty-transport-native-epoll:4.2.7.Final:linux-x86_64", linux_only},
        {"io.netty:netty-transport-native-kqueue:4.2.7.Final:osx-aarch_64", neither},
        {"io.netty:netty-transport-native-kqueue:4.2.7.Final:osx-x86_64", neither},
        {"io.netty:netty-transport-native-unix-common:4.2.7.Final", both},
        {"io.netty:netty-transport:4.2.7.Final", both},
        {"it.unimi.dsi:fastutil:8.5.18", both},
        {"net.java.dev.jna:jna-platform:5.17.0", both},
        {"net.java.dev.jna:jna:5.17.0", both},
        {"net.sf.jopt-simple:jopt-simple:5.0.4", both},
        {"org.apache.commons:commons-compress:1.28.0", both},
        {"org.apache.commons:commons-lang3:3.19.0", both},
        {"org.apache.logging.log4j:log4j-api:2.25.2", both},
        {"org.apache.logging.log4j:log4j-core:2.25.2", both},
        {"org.apache.logging.log4j:log4j-slf4j2-impl:2.25.2", both},
        {"org.jcraft:jorbis:0.0.17", both},
        {"org.joml:joml:1.10.8", both},
        {"org.jspecify:jspecify:1.0.0", both},
    };
    // The LWJGL modules: the module, then its natives for Linux, macOS, macOS arm64, Windows,
    // Windows arm64 and Windows x86 (freetype has a macOS patch archive instead of a plain one).
    static const std::vector<std::string> names = [] {
      std::vector<std::string> list;
      for (const char* module : {"lwjgl-freetype", "lwjgl-glfw", "lwjgl-jemalloc", "lwjgl-openal", "lwjgl-opengl",
                                 "lwjgl-stb", "lwjgl-tinyfd", "lwjgl"}) {
        const std::string base = std::string("org.lwjgl:") + module + ":3.3.3";
        const bool freetype = std::string(module) == "lwjgl-freetype";
        list.push_back(base);
        list.push_back(base + ":natives-linux");
        if (!freetype) list.push_back(base + ":natives-macos");
        list.push_back(base + ":natives-macos-arm64");
        if (freetype) list.push_back(base + ":natives-macos-patch");
        list.push_back(base + ":natives-windows");
        list.push_back(base + ":natives-windows-arm64");
        list.push_back(base + ":natives-windows-x86");
      }
      return list;
    }();
    for (const auto& name : names) {
      const bool linux_native = name.ends_with(":natives-linux");
      const bool windows_native = name.ends_with(":natives-windows");
      const bool other = name.find(":natives-") != std::string::npos && !linux_native && !windows_native;
      out.push_back({name.c_str(),
                     linux_native     ? linux_only
                     : windows_native ? windows_only
                     : other          ? neither
                                      : both,
                     linux_native || windows_native});
    }
    out.push_back({"org.slf4j:slf4j-api:2.0.17", both});
    return out;
  }();
  return libraries;
}

// The profile's libraries, in its order (no rules: all of them on every system).
const std::vector<std::string> profile_libraries = {
    "org.ow2.asm:asm:9.7.1",
    "org.ow2.asm:asm-analysis:9.7.1",
    "org.ow2.asm:asm-commons:9.7.1",
    "org.ow2.asm:asm-tree:9.7.1",
    "org.ow2.asm:asm-util:9.7.1",
    "net.fabricmc:sponge-mixin:0.15.4+mixin.0.8.7",
    "net.fabricmc:intermediary:1.21.4",
    "net.fabricmc:fabric-loader:0.16.9",
};

// The document's JVM arguments for a 64-bit x86 system: "-XstartOnFirstThread" is macOS only,
// the heap-dump path Windows only, "-Xss1M" for the x86 processor only.
std::vector<std::string> expected_jvm_arguments(bool windows) {
  std::vector<std::string> arguments;
  if (windows)
    arguments.emplace_back("-XX:HeapDumpPath=MojangTricksIntelDriversForPerformance_javaw.exe_minecraft.exe.heapdump");
  for (const char* argument :
       {"-Djava.library.path=${natives_directory}", "-Djna.tmpdir=${natives_directory}",
        "-Dorg.lwjgl.system.SharedLibraryExtractPath=${natives_directory}",
        "-Dio.netty.native.workdir=${natives_directory}", "-Dminecraft.launcher.brand=${launcher_name}",
        "-Dminecraft.launcher.version=${launcher_version}", "-cp", "${classpath}",
        // the profile's
        "-DFabricMcEmu= net.minecraft.client.main.Main "}) {
    arguments.emplace_back(argument);
  }
  return arguments;
}

// The game arguments: every plain one; each conditional one needs a feature, and none is on.
const std::vector<std::string> expected_game_arguments = {
    "--username",    "${auth_player_name}",  "--version",    "${version_name}",      "--gameDir", "${game_directory}",
    "--assetsDir",   "${assets_root}",       "--assetIndex", "${assets_index_name}", "--uuid",    "${auth_uuid}",
    "--accessToken", "${auth_access_token}", "--clientId",   "${clientid}",          "--xuid",    "${auth_xuid}",
    "--versionType", "${version_type}",
};

// The published documents as the pinned release and profile, their files served with stand-in
// bytes; answers the pins that identify them.
GamePins serve_real_documents(FixtureUniverse& world) {
  json document = read_data("1.21.11.json");
  document["id"] = "26.3";
  document["javaVersion"] = json{{"component", "java-runtime-epsilon"}, {"majorVersion", 25}};
  const auto stand_in = [&](json& entry, const std::string& host, const std::string& name) {
    const std::string body = "stand-in of " + name;
    const std::string url = entry["url"];
    const std::string path = url.substr(url.find('/', std::string("https://").size()));
    world.add_file(host, path, body);
    entry["sha1"] = sha1_hex(body);
    entry["size"] = body.size();
  };
  for (auto& library : document["libraries"]) {
    stand_in(library["downloads"]["artifact"], "libraries.minecraft.net", library["name"]);
  }
  stand_in(document["downloads"]["client"], "piston-data.mojang.com", "client");
  stand_in(document["logging"]["client"]["file"], "piston-data.mojang.com", "logging");
  const std::string index_text = R"({"objects":{}})";
  const std::string index_url = document["assetIndex"]["url"];
  world.add_file("piston-meta.mojang.com", index_url.substr(std::string("https://piston-meta.mojang.com").size()),
                 index_text);
  document["assetIndex"]["sha1"] = sha1_hex(index_text);
  document["assetIndex"]["size"] = index_text.size();
  const std::string document_text = document.dump();
  const std::string document_sha1 = sha1_hex(document_text);
  world.add_file("piston-meta.mojang.com", "/v1/packages/" + document_sha1 + "/26.3.json", document_text);

  json profile = read_data("fabric-loader-0.16.9-1.21.4.json");
  profile["id"] = "fabric-loader-0.20.1-26.3";
  profile["inheritsFrom"] = "26.3";
  for (auto& library : profile["libraries"]) {
    const std::string name = library["name"];
    const std::string body = "stand-in of " + name;
    world.add_file("maven.fabricmc.net", "/" + *maven_path(name), body);
    library["sha1"] = sha1_hex(body);
    library["sha256"] = sha256_hex(body);
    library["size"] = body.size();
  }
  world.add_json("meta.fabricmc.net", "/v2/versions/loader/26.3/0.20.1/profile/json", profile);
  json pinned = profile;
  pinned.erase("time");
  pinned.erase("releaseTime");
  return GamePins{.version_document_sha1 = document_sha1,
                  .alternate_version_document_sha1 = document_sha1,
                  .fabric_profile_sha256 = sha256_hex(canonical_json_text(pinned)),
                  .fabric_loader_library_sha256 = std::string(64, '0')};
}

std::string library_path(const std::string& name) { return "libraries/" + *maven_path(name); }

class RealDocuments : public ::testing::TestWithParam<const platform::GamePlatform*> {};

TEST_P(RealDocuments, LibrariesNativesClasspathAndArgumentsFollowTheRules) {
  const platform::GamePlatform& host = *GetParam();
  const bool windows = host.rules_os_name == "windows";
  auto started = FixtureUniverse::start(testing::UniverseScale::without_assets(), host);
  ASSERT_TRUE(started) << started.error();
  auto& world = **started;
  auto sources = world.sources();
  sources.pins = serve_real_documents(world);
  ASSERT_EQ(sources.game_platform.rules_os_name, host.rules_os_name);

  // The reading of the rules: the system's libraries of the document, and their natives.
  std::vector<std::string> game_libraries;
  std::uint64_t natives = 0;
  for (const auto& library : document_libraries()) {
    if (library.on == both || library.on == (windows ? windows_only : linux_only)) {
      game_libraries.push_back(library.name);
      natives += library.native ? 1 : 0;
    }
  }
  ASSERT_EQ(document_libraries().size(), read_data("1.21.11.json")["libraries"].size());

  TempTree tree;
  const fs::path root = tree.root() / "game";
  fs::create_directories(root);
  const auto home = install_java_runtime(world.client(), root, sources);
  ASSERT_TRUE(home) << home.error();
  const auto installed = install_minecraft_fabric(world.client(), root, true, sources);
  ASSERT_TRUE(installed) << installed.error();

  // Installed: exactly the system's publisher libraries and the profile's.
  std::set<std::string> expected_files;
  for (const auto& name : game_libraries) expected_files.insert(library_path(name));
  for (const auto& name : profile_libraries) expected_files.insert(library_path(name));
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root / "libraries")) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), root).generic_string());
  }
  EXPECT_EQ(files, expected_files);
  EXPECT_EQ(game_libraries.size(), windows ? 59u : 61u);
  EXPECT_EQ(natives, 9u);

  const auto plan = build_launch_plan(LaunchPlanRequest{.ram_mb = 4096,
                                                        .game_dir = root,
                                                        .shared_dir = root,
                                                        .java_home = *home,
                                                        .mode = LaunchMode::Fabric,
                                                        .pins = sources.pins,
                                                        .game_platform = host});
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->native_jars, natives);
  // The classpath: the profile's libraries, the document's in its order, the client jar last.
  std::vector<std::string> classpath;
  for (const auto& name : profile_libraries) classpath.push_back((root / library_path(name)).string());
  for (const auto& name : game_libraries) classpath.push_back((root / library_path(name)).string());
  classpath.push_back((root / "versions/26.3/26.3.jar").string());
  EXPECT_EQ(plan->classpath_entries, classpath.size());
  EXPECT_EQ(plan->classpath, *platform::join_path_list(host.path_list, classpath));
  EXPECT_EQ(plan->jvm_arguments, expected_jvm_arguments(windows));
  EXPECT_EQ(plan->game_arguments, expected_game_arguments);
  EXPECT_EQ(plan->java_exe, *home / host.java_exe);
  EXPECT_EQ(plan->asset_index, "29");
}

INSTANTIATE_TEST_SUITE_P(GamePlatforms, RealDocuments,
                         ::testing::Values(&platform::linux_game_platform(), &platform::windows_game_platform()),
                         [](const auto& param_info) { return std::string(param_info.param->rules_os_name); });

}  // namespace
}  // namespace vesk::install
