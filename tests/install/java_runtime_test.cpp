#include "install/java_runtime.hpp"

#include <gtest/gtest.h>

#include "world_test.hpp"

namespace vesk::install {
namespace {

using nlohmann::json;
using testing::ascii_upper;
using testing::sha1_hex;
using vesk::testing::TempTree;

constexpr const char* legal = "jre.bundle/Contents/Home/legal/";

TEST(ResolveJavaLicenceLink, Table) {
  struct Case {
    std::string name;
    std::string target;
    std::expected<std::string, std::string> expected;
  };
  const auto refused = [](const char* text) { return std::unexpected(std::string(text)); };
  const std::string prefix = legal;
  const Case cases[] = {
      {prefix + "java.base/LICENSE", "../java.desktop/LICENSE", prefix + "java.desktop/LICENSE"},
      {prefix + "java.base/cldr.md", "../jdk.localedata/cldr.md", prefix + "jdk.localedata/cldr.md"},
      {prefix + "java.base/LICENSE", "../java.desktop/NOTICE", refused("Unrecognized Java licence link")},
      {prefix + "java.base/NOTICE", "../java.desktop/NOTICE", refused("Unrecognized Java licence link")},
      {prefix + "java.base/LICENSE", "../java.desktop/ASSEMBLY_EXCEPTION", refused("Unrecognized Java licence link")},
      {prefix + "../LICENSE", "../java.desktop/LICENSE", refused("Unrecognized Java licence link")},
      {prefix + "java_base/LICENSE", "../java.desktop/LICENSE", refused("Unrecognized Java licence link")},
      {prefix + "java.base/LICENSE", "../../LICENSE", refused("Unrecognized Java licence link")},
      {prefix + "java.base/LICENSE", "..//LICENSE", refused("Unrecognized Java licence link")},
      {"bin/LICENSE", "../java.desktop/LICENSE", refused("Unexpected Java link outside the licences directory")},
      {prefix + "LICENSE", "../java.desktop/LICENSE", refused("Invalid Java licence path")},
      {prefix + "java.base/LICENSE", "java.desktop/LICENSE", refused("Invalid Java licence link")},
      {prefix + "java.base/LICENSE", "../LICENSE", refused("Invalid Java licence target")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resolve_java_licence_link(c.name, c.target), c.expected) << c.name << " -> " << c.target;
  }
}

class JavaRuntimeTest : public testing::WorldTest {
 protected:
  JavaRuntimeTest() : WorldTest(testing::UniverseScale::without_assets()) {}

  // A file entry served from the data host.
  json file_entry(const std::string& name, const std::string& body) {
    return json{
        {"type", "file"},
        {"downloads",
         {{"raw", world_->add_file("piston-data.mojang.com", "/v1/objects/" + sha1_hex(body) + "/" + name, body)}}}};
  }

  // This world's system: its index key and its Java executable.
  std::string key() const { return std::string(world_->game_platform.java_runtime_key); }
  std::string exe() const { return std::string(world_->game_platform.java_exe); }

  json minimal_files() { return minimal_files(world_->game_platform); }
  json minimal_files(const platform::GamePlatform& host) {
    return json{{"bin", {{"type", "directory"}}},
                {std::string(host.java_exe), file_entry(std::string(platform::java_exe_name(host)), "#!/bin/sh\n")}};
  }

  // Serves the manifest and an index whose only 25 build points at it; answers its sha1.
  std::string serve(const json& manifest, std::vector<std::string> names = {"25.0.1"}, bool upper = false) {
    json index;
    const std::string sha1 = add_build(index, key(), manifest, std::move(names), upper);
    world_->add_json("piston-meta.mojang.com", world_->java_index_path, index);
    return sha1;
  }

  // Serves the manifest and lists it as the index's builds under `system`; answers its sha1.
  std::string add_build(json& index, const std::string& system, const json& manifest, std::vector<std::string> names,
                        bool upper = false) {
    const std::string text = manifest.dump(2);
    std::string sha1 = sha1_hex(text);
    json entry = world_->add_file("piston-meta.mojang.com", "/v1/packages/" + sha1 + "/m.json", text);
    if (upper) {
      sha1 = ascii_upper(sha1);
      entry["sha1"] = sha1;
    }
    json builds = json::array();
    for (const auto& name : names) {
      builds.push_back(json{{"version", {{"name", name}}}, {"manifest", entry}});
    }
    index[system] = json{{"java-runtime-epsilon", builds}};
    return sha1;
  }

  std::expected<std::filesystem::path, std::string> install() {
    return install_java_runtime(world_->client(), tree_.root(), world_->sources());
  }
};

TEST_F(JavaRuntimeTest, IndexSelectionAndManifestChecks) {
  struct Case {
    const char* name;
    json index;
    std::string error;
  };
  const json ok_manifest{{"sha1", std::string(40, 'a')}, {"url", "https://piston-meta.mojang.com/x"}, {"size", 1}};
  const auto builds = [this](json list) { return json{{key(), {{"java-runtime-epsilon", std::move(list)}}}}; };
  const std::string other_key = key() == "linux" ? "windows-x64" : "linux";
  const Case cases[] = {
      {"only the other system's builds",
       json{{other_key,
             {{"java-runtime-epsilon",
               json::array({json{{"version", {{"name", "25.0.1"}}}, {"manifest", ok_manifest}}})}}}},
       "Java 25 is unavailable"},
      {"system entry not an object", json{{key(), json::array()}}, "Java 25 is unavailable"},
      {"empty build list", builds(json::array()), "Java 25 is unavailable"},
      {"list is an object", builds(json::object()), "Java 25 is unavailable"},
      {"25 and 250.1 are not eligible",
       builds(json::array({json{{"version", {{"name", "25"}}}, {"manifest", ok_manifest}},
                           json{{"version", {{"name", "250.1"}}}, {"manifest", ok_manifest}}})),
       "Java 25 is unavailable"},
      {"manifest without sha1", builds(json::array({json{{"version", {{"name", "25.0.1"}}}}})), "Chybí metadata: sha1"},
      {"manifest hash too short",
       builds(json::array({json{{"version", {{"name", "25.0.1"}}}, {"manifest", {{"sha1", "abc"}}}}})),
       "Invalid Java manifest hash"},
      {"manifest without size",
       builds(json::array(
           {json{{"version", {{"name", "25.0.1"}}},
                 {"manifest", {{"sha1", std::string(40, 'a')}, {"url", "https://piston-meta.mojang.com/x"}}}}})),
       "Chybí velikost"},
  };
  for (const auto& c : cases) {
    world_->add_json("piston-meta.mojang.com", world_->java_index_path, c.index);
    const auto result = install();
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
  }
}

TEST_F(JavaRuntimeTest, FirstMatchingBuildWinsAndUpperCaseHashIsKept) {
  const json manifest{{"files", minimal_files()}};
  const std::string sha1 = serve(manifest, {"21.0.7", "25.0.1", "25.0.2"}, /*upper=*/true);
  const auto home = install();
  ASSERT_TRUE(home) << home.error();
  EXPECT_EQ(*home, tree_.root() / "java" / sha1);
  EXPECT_TRUE(std::filesystem::is_regular_file(tree_.root() / "java" / "manifests" / (sha1 + ".json")));
}

TEST_F(JavaRuntimeTest, ManifestShapeAndLimits) {
  struct Case {
    const char* name;
    json manifest;
    std::string error;  // "" = installs
  };
  json at_limit = minimal_files();
  for (int i = 0; at_limit.size() < 2000; ++i) {
    at_limit["d/" + std::to_string(i)] = json{{"type", "directory"}};
  }
  json over_limit = at_limit;
  over_limit["d/extra"] = json{{"type", "directory"}};
  const auto sized = [this](std::uint64_t size) {
    json files{
        {exe(),
         {{"type", "file"},
          {"downloads",
           {{"raw",
             {{"url", "https://piston-data.mojang.com/absent"}, {"sha1", std::string(40, 'b')}, {"size", size}}}}}}}};
    return json{{"files", files}};
  };
  json bad_type = minimal_files();
  bad_type["x"] = json{{"type", "socket"}};
  json no_type = minimal_files();
  no_type["x"] = json::object();
  json no_target = minimal_files();
  no_target[std::string(legal) + "a/LICENSE"] = json{{"type", "link"}};
  json no_downloads = minimal_files();
  no_downloads["lib/x"] = json{{"type", "file"}};
  json licence_missing = minimal_files();
  licence_missing[std::string(legal) + "a/LICENSE"] = json{{"type", "link"}, {"target", "../b/LICENSE"}};
  json licence_dir = licence_missing;
  licence_dir[std::string(legal) + "b/LICENSE"] = json{{"type", "directory"}};
  json no_exe{{"lib", {{"type", "directory"}}}};
  const Case cases[] = {
      {"2000 entries pass", json{{"files", at_limit}}, ""},
      {"2001 entries fail", json{{"files", over_limit}}, "Invalid Java manifest"},
      {"no entries", json{{"files", json::object()}}, "Invalid Java manifest"},
      {"no files object", json{{"files", json::array()}}, "Java files are missing"},
      {"exactly 512 MiB gets to the download", sized(536870912),
       exe() + " · HTTP status client error (404 Not Found) for url (https://piston-data.mojang.com/absent)"},
      {"one byte more", sized(536870913), "Java distribution exceeds the size limit"},
      {"unknown type", json{{"files", bad_type}}, "Unrecognized entry in Java distribution"},
      {"missing type", json{{"files", no_type}}, "Chybí metadata: type"},
      {"link without target", json{{"files", no_target}}, "Chybí metadata: target"},
      {"file without downloads", json{{"files", no_downloads}}, "Chybí metadata: url"},
      {"licence target missing", json{{"files", licence_missing}}, "Java licence target is missing"},
      {"licence target a folder", json{{"files", licence_dir}}, "Java licence must refer to a file"},
      {"no Java executable", json{{"files", no_exe}}, "The Java 25 executable is missing"},
  };
  for (const auto& c : cases) {
    serve(c.manifest);
    world_->server().clear_log();
    const auto result = install();
    if (c.error.empty()) {
      EXPECT_TRUE(result) << c.name << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error(), c.error) << c.name;
    }
  }
  // The size check comes before any download of the distribution.
  serve(sized(536870913));
  world_->server().clear_log();
  ASSERT_FALSE(install());
  for (const auto& request : world_->server().log()) {
    EXPECT_EQ(request.host, "piston-meta.mojang.com") << request.path;
  }
}

TEST_F(JavaRuntimeTest, ExistingLicenceFileIsLeftUnchanged) {
  json files = minimal_files();
  files[std::string(legal) + "java.desktop/LICENSE"] = file_entry("LICENSE", "real licence");
  files[std::string(legal) + "java.base/LICENSE"] = json{{"type", "link"}, {"target", "../java.desktop/LICENSE"}};
  const std::string sha1 = serve(json{{"files", files}});
  tree_.write("java/" + sha1 + "/" + legal + "java.base/LICENSE", "kept as it is");
  const auto home = install();
  ASSERT_TRUE(home) << home.error();
  EXPECT_EQ(TempTree::read(*home / legal / "java.base/LICENSE"), "kept as it is");
  std::filesystem::remove(*home / legal / "java.base/LICENSE");
  ASSERT_TRUE(install());
  EXPECT_EQ(TempTree::read(*home / legal / "java.base/LICENSE"), "real licence");
}

// One index revision serves both systems: each record installs its own entry's build.
TEST_F(JavaRuntimeTest, EachGamePlatformTakesItsOwnIndexEntry) {
  const auto& windows = platform::windows_game_platform();
  const auto& linux_host = platform::linux_game_platform();
  json index;
  const std::string windows_sha1 = add_build(index, "windows-x64", json{{"files", minimal_files(windows)}}, {"25.0.1"});
  const std::string linux_sha1 = add_build(index, "linux", json{{"files", minimal_files(linux_host)}}, {"25.0.1"});
  world_->add_json("piston-meta.mojang.com", world_->java_index_path, index);
  for (const auto* host : {&windows, &linux_host}) {
    auto sources = world_->sources();
    sources.game_platform = *host;
    const auto home = install_java_runtime(world_->client(), tree_.root(), sources);
    ASSERT_TRUE(home) << host->rules_os_name << ": " << home.error();
    EXPECT_EQ(*home, tree_.root() / "java" / (host == &windows ? windows_sha1 : linux_sha1)) << host->rules_os_name;
    EXPECT_TRUE(std::filesystem::is_regular_file(*home / host->java_exe)) << host->rules_os_name;
  }
  // A build without this system's executable is not accepted.
  auto sources = world_->sources();
  sources.game_platform = linux_host;
  json windows_only;
  add_build(windows_only, "linux", json{{"files", minimal_files(windows)}}, {"25.0.1"});
  world_->add_json("piston-meta.mojang.com", world_->java_index_path, windows_only);
  const auto refused = install_java_runtime(world_->client(), tree_.root() / "other", sources);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "The Java 25 executable is missing");
}

}  // namespace
}  // namespace vesk::install
