#include "install/java_runtime.hpp"

#include <gtest/gtest.h>

#include "support/failure_text.hpp"
#include "world_test.hpp"

namespace vesk::install {
namespace {

using nlohmann::json;
using testing::ascii_upper;
using testing::sha1_hex;
using vesk::testing::failure_text;
using vesk::testing::TempTree;

// Both records keep the same rules under their own licence folder; a link anywhere else, or
// one that would leave the licence folder, is refused on both.
TEST(ResolveJavaLicenceLink, Table) {
  struct Case {
    std::string name;  // below the record's licence folder unless it starts with '/'
    std::string target;
    std::expected<std::string, std::string> expected;  // likewise for a resolved name
  };
  const auto refused = [](const char* text) { return std::unexpected(std::string(text)); };
  const std::expected<std::string, std::string> outside = refused(
      "Unexpected Java link outside the licences directory");
  const Case cases[] = {
      {"java.base/LICENSE", "../java.desktop/LICENSE", "java.desktop/LICENSE"},
      {"java.base/cldr.md", "../jdk.localedata/cldr.md", "jdk.localedata/cldr.md"},
      {"java.compiler/ADDITIONAL_LICENSE_INFO", "../java.base/ADDITIONAL_LICENSE_INFO",
       "java.base/ADDITIONAL_LICENSE_INFO"},
      {"java.base/LICENSE", "../java.desktop/NOTICE", refused("Unrecognized Java licence link")},
      {"java.base/NOTICE", "../java.desktop/NOTICE", refused("Unrecognized Java licence link")},
      {"java.base/LICENSE", "../java.desktop/ASSEMBLY_EXCEPTION", refused("Unrecognized Java licence link")},
      {"../LICENSE", "../java.desktop/LICENSE", refused("Unrecognized Java licence link")},
      {"java_base/LICENSE", "../java.desktop/LICENSE", refused("Unrecognized Java licence link")},
      {"java.base/LICENSE", "../../LICENSE", refused("Unrecognized Java licence link")},
      {"java.base/LICENSE", "../../bin/LICENSE", refused("Unrecognized Java licence link")},
      {"java.base/LICENSE", "..//LICENSE", refused("Unrecognized Java licence link")},
      {"java.base/LICENSE", "../java.base/../LICENSE", refused("Unrecognized Java licence link")},
      {"./LICENSE", "../java.base/LICENSE", refused("Unrecognized Java licence link")},
      {"java.base/sub/LICENSE", "../java.desktop/sub/LICENSE", refused("Unrecognized Java licence link")},
      {"/bin/LICENSE", "../java.desktop/LICENSE", outside},
      {"/bin/java", "../lib/jspawnhelper", outside},
      {"/legalese/java.base/LICENSE", "../java.desktop/LICENSE", outside},
      {"/LICENSE", "legal/java.base/LICENSE", outside},
      {"LICENSE", "../java.desktop/LICENSE", refused("Invalid Java licence path")},
      {"java.base/LICENSE", "java.desktop/LICENSE", refused("Invalid Java licence link")},
      {"java.base/LICENSE", "/etc/LICENSE", refused("Invalid Java licence link")},
      {"java.base/LICENSE", "../LICENSE", refused("Invalid Java licence target")},
  };
  const auto& windows = platform::windows_game_platform();
  const auto& linux_record = platform::linux_game_platform();
  for (const auto* record : {&windows, &linux_record}) {
    const std::string prefix(record->java_licence_folder);
    const auto place = [&](const std::string& name) { return name.starts_with('/') ? name.substr(1) : prefix + name; };
    for (const auto& c : cases) {
      std::expected<std::string, std::string> expected = c.expected;
      if (expected) {
        expected = place(*expected);
      }
      EXPECT_EQ(resolve_java_licence_link(*record, place(c.name), c.target), expected)
          << record->rules_os_name << ": " << c.name << " -> " << c.target;
    }
    // The other record's licence folder is outside this one's.
    const auto& other = record == &windows ? linux_record : windows;
    EXPECT_EQ(resolve_java_licence_link(*record, std::string(other.java_licence_folder) + "java.base/LICENSE",
                                        "../java.desktop/LICENSE"),
              outside)
        << record->rules_os_name;
  }
}

// The links the publisher's Linux runtime manifests carry (an excerpt, kept in tests/data):
// each resolves on the Linux record to the file of the same name in "legal/java.base", and
// none is accepted on the Windows record.
TEST(ResolveJavaLicenceLink, PublisherLinuxManifestLinks) {
  const auto text = TempTree::read(std::filesystem::path(VESK_TEST_DATA_DIR) / "java/linux-runtime-links.json");
  const json manifest = json::parse(text);
  std::size_t links = 0;
  for (const auto& [name, entry] : manifest.at("files").items()) {
    ASSERT_EQ(entry.at("type"), "link") << name;
    const std::string target = entry.at("target");
    const std::string file = name.substr(name.rfind('/') + 1);
    const std::expected<std::string, std::string> expected = "legal/java.base/" + file;
    EXPECT_EQ(resolve_java_licence_link(platform::linux_game_platform(), name, target), expected) << name;
    EXPECT_FALSE(resolve_java_licence_link(platform::windows_game_platform(), name, target)) << name;
    ++links;
  }
  EXPECT_GE(links, 4u);
}

// Every licence link of the Linux Java homes on this machine (where there are any) resolves on
// the Linux record to the file the link names.
TEST(ResolveJavaLicenceLink, LinuxJavaHomesOfThisMachine) {
  std::error_code error;
  std::size_t links = 0;
  for (const auto& home : std::filesystem::directory_iterator("/usr/lib/jvm", error)) {
    const auto legal = home.path() / "legal";
    if (home.is_symlink() || !std::filesystem::is_directory(legal, error)) {
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(legal, error)) {
      if (!entry.is_symlink()) {
        continue;
      }
      const auto target = std::filesystem::read_symlink(entry.path(), error).string();
      if (target.starts_with('/')) {
        continue;  // a distribution's link into its own documentation, not a runtime's
      }
      const std::string name = "legal/" + entry.path().lexically_relative(legal).string();
      const auto resolved = resolve_java_licence_link(platform::linux_game_platform(), name, target);
      ASSERT_TRUE(resolved) << name << " -> " << target << ": " << resolved.error();
      EXPECT_EQ(home.path() / *resolved, (entry.path().parent_path() / target).lexically_normal()) << name;
      ++links;
    }
  }
  if (links == 0) {
    GTEST_SKIP() << "no Linux Java home with licence links here";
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
  std::string legal() const { return std::string(world_->game_platform.java_licence_folder); }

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
  no_target[legal() + "a/LICENSE"] = json{{"type", "link"}};
  json no_downloads = minimal_files();
  no_downloads["lib/x"] = json{{"type", "file"}};
  json licence_missing = minimal_files();
  licence_missing[legal() + "a/LICENSE"] = json{{"type", "link"}, {"target", "../b/LICENSE"}};
  json licence_dir = licence_missing;
  licence_dir[legal() + "b/LICENSE"] = json{{"type", "directory"}};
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
  files[legal() + "java.desktop/LICENSE"] = file_entry("LICENSE", "real licence");
  files[legal() + "java.base/LICENSE"] = json{{"type", "link"}, {"target", "../java.desktop/LICENSE"}};
  const std::string sha1 = serve(json{{"files", files}});
  tree_.write("java/" + sha1 + "/" + legal() + "java.base/LICENSE", "kept as it is");
  const auto home = install();
  ASSERT_TRUE(home) << home.error();
  EXPECT_EQ(TempTree::read(*home / legal() / "java.base/LICENSE"), "kept as it is");
  std::filesystem::remove(*home / legal() / "java.base/LICENSE");
  ASSERT_TRUE(install());
  EXPECT_EQ(TempTree::read(*home / legal() / "java.base/LICENSE"), "real licence");
}

// The publisher's Linux links install as regular copies of their targets; a link that would
// leave the licence folder stops the installation and writes nothing outside it.
TEST_F(JavaRuntimeTest, LinuxLicenceLinksBecomeCopiesAndEscapesAreRefused) {
  const auto& linux_record = platform::linux_game_platform();
  auto sources = world_->sources();
  sources.game_platform = linux_record;
  const json links = json::parse(
      TempTree::read(std::filesystem::path(VESK_TEST_DATA_DIR) / "java/linux-runtime-links.json"));
  json files = minimal_files(linux_record);
  for (const auto& [name, entry] : links.at("files").items()) {
    files[name] = entry;
    const std::string file = name.substr(name.rfind('/') + 1);
    files["legal/java.base/" + file] = file_entry(file, "text of " + file);
  }
  json index;
  add_build(index, "linux", json{{"files", files}}, {"25.0.1"});
  world_->add_json("piston-meta.mojang.com", world_->java_index_path, index);
  const auto home = install_java_runtime(world_->client(), tree_.root(), sources);
  ASSERT_TRUE(home) << home.error();
  for (const auto& [name, entry] : links.at("files").items()) {
    const auto path = *home / name;
    EXPECT_FALSE(std::filesystem::is_symlink(path)) << name;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << name;
    EXPECT_EQ(TempTree::read(path), "text of " + name.substr(name.rfind('/') + 1)) << name;
  }

  json escaping = minimal_files(linux_record);
  escaping["legal/java.base/LICENSE"] = json{{"type", "link"}, {"target", "../../bin/java"}};
  json escaping_index;
  const std::string sha1 = add_build(escaping_index, "linux", json{{"files", escaping}}, {"25.0.1"});
  world_->add_json("piston-meta.mojang.com", world_->java_index_path, escaping_index);
  const auto refused = install_java_runtime(world_->client(), tree_.root() / "escape", sources);
  EXPECT_EQ(failure_text(refused), "Unrecognized Java licence link");
  EXPECT_FALSE(std::filesystem::exists(tree_.root() / "escape/java" / sha1 / "legal/java.base/LICENSE"));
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
