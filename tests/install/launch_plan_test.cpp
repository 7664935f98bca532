#include "install/launch_plan.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "fixture_universe.hpp"
#include "install/java_runtime.hpp"
#include "install/minecraft_install.hpp"
#include "install/rules.hpp"
#include "routines/error_text.hpp"
#include "support/temp_tree.hpp"

namespace vesk::install {
namespace {

using nlohmann::json;
using testing::FixtureUniverse;
using testing::sha1_hex;
using vesk::testing::TempTree;

// The world as this build installs it; the cases name its system through the record.
const platform::GamePlatform& host = platform::game_platform();
const std::string natives_kind = ":natives-" + std::string(host.rules_os_name);

constexpr const char* document_rel = "versions/26.3/26.3.json";
constexpr const char* profile_rel = "versions/fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.json";

// One installed world, copied afresh for every case.
class LaunchPlanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = FixtureUniverse::start();
    ASSERT_TRUE(started) << started.error();
    world_ = started->release();
    base_ = new TempTree();
    const auto home = install_java_runtime(world_->client(), base_->root(), world_->sources());
    ASSERT_TRUE(home) << home.error();
    home_rel_ = std::filesystem::relative(*home, base_->root());
    ASSERT_TRUE(install_minecraft_fabric(world_->client(), base_->root(), true, world_->sources()));
  }
  void SetUp() override {
    if (world_ == nullptr || base_ == nullptr) {
      GTEST_FAIL() << "the installed world could not be prepared";
    }
  }
  static void TearDownTestSuite() {
    delete base_;
    delete world_;
  }

  // A copy of the installed world below `name` and the request that plans it.
  LaunchPlanRequest fresh(TempTree& tree, const std::string& name = "world") {
    const auto root = tree.root() / name;
    std::filesystem::copy(base_->root(), root, std::filesystem::copy_options::recursive);
    return LaunchPlanRequest{.ram_mb = 4096,
                             .game_dir = root,
                             .shared_dir = root,
                             .java_home = root / home_rel_,
                             .mode = LaunchMode::Fabric,
                             .pins = world_->sources().pins};
  }

  // Rewrites the version document and pins the new text.
  static void rewrite_document(LaunchPlanRequest& request, const std::function<void(json&)>& change) {
    json document = world_->version_document;
    change(document);
    const std::string text = document.dump(2);
    TempTree::write_at(request.shared_dir / document_rel, text);
    request.pins.version_document_sha1 = sha1_hex(text);
  }

  static void write(const std::filesystem::path& path, const std::string& text) { TempTree::write_at(path, text); }

  static FixtureUniverse* world_;
  static TempTree* base_;
  static std::filesystem::path home_rel_;
};

FixtureUniverse* LaunchPlanTest::world_ = nullptr;
TempTree* LaunchPlanTest::base_ = nullptr;
std::filesystem::path LaunchPlanTest::home_rel_;

TEST_F(LaunchPlanTest, Table) {
  struct Case {
    const char* name;
    std::function<void(LaunchPlanRequest&)> change;
    std::string error;  // "" = the plan succeeds
    std::function<void(const LaunchPlan&)> check = nullptr;
  };
  const auto release = [](std::string text) {
    return [text](LaunchPlanRequest& r) { write(r.java_home / "release", text); };
  };
  const auto java_version_is = [](std::string version) {
    return [version](const LaunchPlan& plan) { EXPECT_EQ(plan.java_version, version); };
  };
  const std::string asm_rel = "libraries/org/ow2/asm/asm/9.9/asm-9.9.jar";
  const Case cases[] = {
      {"fixture as installed", nullptr, ""},
      {"RAM 8192", [](LaunchPlanRequest& r) { r.ram_mb = 8192; }, "",
       [](const LaunchPlan& plan) { EXPECT_EQ(plan.ram_mb, 8192u); }},
      {"RAM 8704 before any game file",
       [](LaunchPlanRequest& r) {
         r.ram_mb = 8704;
         std::filesystem::remove_all(r.shared_dir / "versions");
       },
       "Pro první test nastav nejvýše 8192 MiB RAM"},
      {"no Java executable", [](LaunchPlanRequest& r) { std::filesystem::remove(r.java_home / host.java_exe); },
       "Chybí spravovaná Java"},
      {"Java executable a link",
       [](LaunchPlanRequest& r) {
         std::filesystem::rename(r.java_home / host.java_exe, r.java_home / "java-real");
         std::filesystem::create_symlink(r.java_home / "java-real", r.java_home / host.java_exe);
       },
       "Symbolický odkaz v instalační cestě"},
      {"another system's Java executable only",
       [](LaunchPlanRequest& r) {
         const auto& other = &host == &platform::linux_game_platform() ? platform::windows_game_platform()
                                                                       : platform::linux_game_platform();
         std::filesystem::rename(r.java_home / host.java_exe, r.java_home / other.java_exe);
       },
       "Chybí spravovaná Java"},
      {"release 25 without a dot", release("JAVA_VERSION=25\n"), "", java_version_is("25")},
      {"release with Windows line ends", release("A=b\r\nJAVA_VERSION=\"25.0.2\"\r\nB=c\r\n"), "",
       java_version_is("25.0.2")},
      {"release with a plus sign", release("JAVA_VERSION=\"+25.1\""), "", java_version_is("+25.1")},
      {"release 21.0.5", release("JAVA_VERSION=\"21.0.5\"\n"), "Vyžaduje se Java 25"},
      {"release unreadable number", release("JAVA_VERSION=\"x25\"\n"), "Vyžaduje se Java 25"},
      {"release without the line", release("IMPLEMENTOR=x\n"), "Chybí verze Javy"},
      {"release not UTF-8", release("JAVA_VERSION=\"25\"\n\xff\n"), "stream did not contain valid UTF-8"},
      {"only the first pin matches",
       [](LaunchPlanRequest& r) {
         r.pins.alternate_version_document_sha1 = r.pins.version_document_sha1;
         r.pins.version_document_sha1 = std::string(40, '1');
       },
       ""},
      {"only the second pin matches",
       [](LaunchPlanRequest& r) { r.pins.alternate_version_document_sha1 = std::string(40, '1'); }, ""},
      {"neither pin matches",
       [](LaunchPlanRequest& r) {
         r.pins.alternate_version_document_sha1 = std::string(40, '1');
         r.pins.version_document_sha1 = std::string(40, '2');
       },
       "Neověřená metadata Minecraftu. Vyžaduje se schválený instalační profil."},
      {"stored profile with time fields",
       [](LaunchPlanRequest& r) { write(r.shared_dir / profile_rel, world_->fabric_profile.dump(2)); }, ""},
      {"stored profile changed",
       [](LaunchPlanRequest& r) {
         json profile = world_->fabric_profile;
         profile["mainClass"] = "other.Main";
         write(r.shared_dir / profile_rel, profile.dump());
       },
       "Invalid pinned Fabric profile"},
      {"stored profile not an object", [](LaunchPlanRequest& r) { write(r.shared_dir / profile_rel, "[]"); },
       "Invalid Fabric profile"},
      {"client jar only in the loader folder, Fabric",
       [](LaunchPlanRequest& r) {
         std::filesystem::rename(r.shared_dir / "versions/26.3/26.3.jar",
                                 r.shared_dir / "versions/fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.jar");
       },
       "",
       [](const LaunchPlan& plan) {
         EXPECT_TRUE(plan.classpath.ends_with("fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.jar"));
       }},
      {"client jar only in the loader folder, Vanilla",
       [](LaunchPlanRequest& r) {
         r.mode = LaunchMode::Vanilla;
         std::filesystem::rename(r.shared_dir / "versions/26.3/26.3.jar",
                                 r.shared_dir / "versions/fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.jar");
       },
       "Chybí nebo je poškozený soubor: versions/26.3/26.3.jar. Spusť opravu instalace."},
      {"Vanilla", [](LaunchPlanRequest& r) { r.mode = LaunchMode::Vanilla; }, "",
       [](const LaunchPlan& plan) {
         EXPECT_EQ(plan.main_class, "net.minecraft.client.main.Main");
         EXPECT_EQ(plan.fabric_version, "");
         EXPECT_EQ(plan.classpath_entries, world_->classpath_entries - 3);
         EXPECT_EQ(plan.jvm_argument_count, world_->jvm_arguments - 1);
       }},
      {"Vanilla with another main class",
       [](LaunchPlanRequest& r) {
         r.mode = LaunchMode::Vanilla;
         rewrite_document(r, [](json& d) { d["mainClass"] = "x.Main"; });
       },
       "Invalid vanilla profile"},
      {"library listed twice",
       [](LaunchPlanRequest& r) { rewrite_document(r, [](json& d) { d["libraries"].push_back(d["libraries"][0]); }); },
       "", [](const LaunchPlan& plan) { EXPECT_EQ(plan.classpath_entries, world_->classpath_entries); }},
      {"only natives of other processors",
       [](LaunchPlanRequest& r) {
         rewrite_document(r, [](json& d) {
           json kept = json::array();
           for (const auto& lib : d["libraries"]) {
             if (!lib["name"].get<std::string>().ends_with(natives_kind)) {
               kept.push_back(lib);
             }
           }
           d["libraries"] = kept;
         });
       },
       "Required native Minecraft libraries are missing."},
      {"separate natives map",
       [](LaunchPlanRequest& r) {
         rewrite_document(r, [](json& d) { d["libraries"][0]["natives"] = json{{host.rules_os_name, natives_kind}}; });
       },
       "Tento profil vyžaduje samostatnou extrakci nativních knihoven"},
      {"natives map on a skipped arm64 library",
       [](LaunchPlanRequest& r) {
         rewrite_document(r, [](json& d) {
           for (auto& lib : d["libraries"]) {
             if (lib["name"].get<std::string>().ends_with(natives_kind + "-arm64")) {
               lib["natives"] = json{{host.rules_os_name, natives_kind}};
             }
           }
         });
       },
       ""},
      {"another system's natives map",
       [](LaunchPlanRequest& r) {
         rewrite_document(r, [](json& d) { d["libraries"][0]["natives"] = json{{"osx", "natives-osx"}}; });
       },
       ""},
      {"JVM list without the classpath placeholder",
       [](LaunchPlanRequest& r) { rewrite_document(r, [](json& d) { d["arguments"]["jvm"].back() = "-cpx"; }); },
       "Chybí spouštěcí nebo autentizační parametry"},
      {"classpath placeholder inside a longer text",
       [](LaunchPlanRequest& r) {
         rewrite_document(r, [](json& d) { d["arguments"]["jvm"].back() = "x=${classpath};y"; });
       },
       ""},
      {"game list without the token",
       [](LaunchPlanRequest& r) { rewrite_document(r, [](json& d) { d["arguments"]["game"][3] = "${auth_xuid}"; }); },
       "Chybí spouštěcí nebo autentizační parametry"},
      {"no client entry",
       [](LaunchPlanRequest& r) { rewrite_document(r, [](json& d) { d["downloads"].erase("client"); }); },
       "Chybí klient"},
      {"no asset index", [](LaunchPlanRequest& r) { rewrite_document(r, [](json& d) { d.erase("assetIndex"); }); },
       "Chybí asset index"},
      {"asset object missing",
       [](LaunchPlanRequest& r) {
         for (const auto& entry : std::filesystem::recursive_directory_iterator(r.shared_dir / "assets/objects")) {
           if (entry.is_regular_file()) {
             std::filesystem::remove(entry.path());
             break;
           }
         }
       },
       "Poškozený asset: "},
      {"profile library missing", [asm_rel](LaunchPlanRequest& r) { std::filesystem::remove(r.shared_dir / asm_rel); },
       "Chybí Fabric knihovna: " + asm_rel},
      {"profile library damaged", [asm_rel](LaunchPlanRequest& r) { write(r.shared_dir / asm_rel, "damaged"); },
       "Neplatná Fabric knihovna: " + asm_rel},
      {"game library damaged",
       [](LaunchPlanRequest& r) { write(r.shared_dir / "libraries/com/mojang/plain/1.0/plain-1.0.jar", "x"); },
       "Chybí nebo je poškozený soubor: libraries/com/mojang/plain/1.0/plain-1.0.jar. Spusť opravu instalace."},
  };
  for (const auto& c : cases) {
    TempTree tree;
    auto request = fresh(tree);
    if (c.change) {
      c.change(request);
    }
    const auto plan = build_launch_plan(request);
    if (c.error.empty()) {
      ASSERT_TRUE(plan) << c.name << ": " << plan.error();
      if (c.check) {
        c.check(*plan);
      }
    } else {
      ASSERT_FALSE(plan) << c.name;
      EXPECT_TRUE(plan.error().starts_with(c.error)) << c.name << ": " << plan.error();
    }
  }
}

// The files are hashed all at once, yet the failure reported is the first in check order.
TEST_F(LaunchPlanTest, FirstFailureFollowsTheCheckOrder) {
  const std::string index_rel = "assets/indexes/" + world_->version_document["assetIndex"]["id"].get<std::string>() +
                                ".json";
  const auto object_rel = [](const std::string& hash) { return "assets/objects/" + hash.substr(0, 2) + "/" + hash; };
  // Rewrites the asset index (first and last object in name order) and pins it anew.
  const auto rewrite_index = [&](LaunchPlanRequest& r, const std::function<void(json & first, json & last)>& change) {
    json index = json::parse(TempTree::read(r.shared_dir / index_rel));
    auto& objects = index["objects"];
    change(objects.begin().value(), (--objects.end()).value());
    const std::string text = index.dump();
    write(r.shared_dir / index_rel, text);
    rewrite_document(r, [&](json& d) {
      d["assetIndex"]["sha1"] = sha1_hex(text);
      d["assetIndex"]["size"] = text.size();
    });
  };
  const auto damage = [&](LaunchPlanRequest& r, const json& object) {
    write(r.shared_dir / object_rel(object["hash"].get<std::string>()), "damaged");
  };
  json index = json::parse(TempTree::read(base_->root() / index_rel));
  const std::string first_hash = index["objects"].begin().value()["hash"];
  struct Case {
    const char* name;
    std::function<void(LaunchPlanRequest&)> change;
    std::string error;
  };
  const Case cases[] = {
      {"first and last asset damaged",
       [&](LaunchPlanRequest& r) {
         rewrite_index(r, [&](json& first, json& last) {
           damage(r, first);
           damage(r, last);
         });
       },
       "Poškozený asset: " + first_hash},
      {"damaged asset before a bad hash",
       [&](LaunchPlanRequest& r) {
         rewrite_index(r, [&](json& first, json& last) {
           damage(r, first);
           last["hash"] = "not a hash";
         });
       },
       "Poškozený asset: " + first_hash},
      {"bad hash before a damaged asset",
       [&](LaunchPlanRequest& r) {
         rewrite_index(r, [&](json& first, json& last) {
           damage(r, last);
           first["hash"] = "not a hash";
         });
       },
       "Neplatný asset hash"},
      {"game library before an asset",
       [&](LaunchPlanRequest& r) {
         rewrite_index(r, [&](json& first, json&) { damage(r, first); });
         write(r.shared_dir / "libraries/com/mojang/plain/1.0/plain-1.0.jar", "x");
       },
       "Chybí nebo je poškozený soubor: libraries/com/mojang/plain/1.0/plain-1.0.jar. Spusť opravu instalace."},
  };
  for (const auto& c : cases) {
    TempTree tree;
    auto request = fresh(tree);
    c.change(request);
    const auto plan = build_launch_plan(request);
    ASSERT_FALSE(plan) << c.name;
    EXPECT_EQ(plan.error(), c.error) << c.name;
  }
}

TEST_F(LaunchPlanTest, ClasspathEntryWithTheSeparatorCannotBeWritten) {
  TempTree tree;
  const auto request = fresh(tree, "with:colon");
  const auto plan = build_launch_plan(request);
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error(), routines::join_paths_error_text(platform::PathListError{':'}));
}

TEST(ParseLaunchArguments, Table) {
  struct Case {
    const char* name;
    const char* document;
    std::expected<std::vector<std::string>, std::string> expected;
  };
  using list = std::vector<std::string>;
  const auto refused = [](const char* text) { return std::unexpected(std::string(text)); };
  const Case cases[] = {
      {"no arguments", R"({})", list{}},
      {"no member for the key", R"({"arguments":{"game":["a"]}})", list{}},
      {"strings kept with placeholders", R"({"arguments":{"jvm":["-cp","${classpath}"]}})",
       list{"-cp", "${classpath}"}},
      {"denied element skipped without its value",
       R"({"arguments":{"jvm":[{"rules":[{"action":"allow","os":{"name":"osx"}}]},"x"]}})", list{"x"}},
      {"allowed array value", R"({"arguments":{"jvm":[{"rules":[{"action":"allow"}],"value":["a","b"]}]}})",
       list{"a", "b"}},
      {"element without value", R"({"arguments":{"jvm":[{"rules":[{"action":"allow"}]}]}})", refused("Chybí argument")},
      {"value array with a number", R"({"arguments":{"jvm":[{"value":["a",1]}]}})", refused("Neplatný argument")},
      {"value a number", R"({"arguments":{"jvm":[{"value":1}]}})", refused("Neplatné argumenty")},
      {"jvm member an object", R"({"arguments":{"jvm":{}}})", refused("Neplatný seznam argumentů")},
      {"number element", R"({"arguments":{"jvm":[5]}})", refused("Chybí argument")},
      {"bad rules", R"({"arguments":{"jvm":[{"rules":{},"value":"x"}]}})", refused("Neplatná pravidla")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_launch_arguments(json::parse(c.document), "jvm", platform::windows_game_platform()), c.expected)
        << c.name;
  }
}

TEST(ReleaseJavaVersion, MajorVersionReading) {
  EXPECT_EQ(java_major_version("25.0.1"), 25u);
  EXPECT_EQ(java_major_version("25"), 25u);
  EXPECT_EQ(java_major_version("+25"), 25u);
  EXPECT_EQ(java_major_version(""), std::nullopt);
  EXPECT_EQ(java_major_version("-25"), std::nullopt);
  EXPECT_EQ(java_major_version("99999999999999999999.1"), std::nullopt);
  EXPECT_EQ(release_java_version("JAVA_VERSION=\"\"25.0.1\"\"\n"), "25.0.1");
}

}  // namespace
}  // namespace vesk::install
