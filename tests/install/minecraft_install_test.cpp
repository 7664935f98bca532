#include "install/minecraft_install.hpp"

#include <gtest/gtest.h>

#include "install/canonical_json.hpp"
#include "support/failure_text.hpp"
#include "world_test.hpp"

using vesk::testing::failure_text;

namespace vesk::install {
namespace {

using nlohmann::json;
using testing::ascii_upper;
using testing::sha1_hex;
using vesk::testing::TempTree;

constexpr const char* profile_rel = "versions/fabric-loader-0.20.1-26.3/fabric-loader-0.20.1-26.3.json";

class MinecraftInstallTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    if (!HasFatalFailure()) {
      sources_ = world_->sources();
    }
  }

  // Serves a changed version document and pins it.
  void serve_document(const json& document) {
    const std::string text = document.dump(2);
    sources_.pins.version_document_sha1 = sha1_hex(text);
    world_->add_file("piston-meta.mojang.com", "/v1/packages/" + sha1_hex(text) + "/26.3.json", text);
  }

  std::size_t requests_to(std::string_view host) { return world_->server().log_for_host(host).size(); }

  InstallSources sources_;
};

TEST_F(MinecraftInstallTest, WithoutFabricNoProfileAndNoLoaderLibraries) {
  tree_.write(profile_rel, "not even JSON");
  ASSERT_TRUE(install_minecraft_fabric(world_->client(), tree_.root(), false, sources_));
  EXPECT_EQ(requests_to("meta.fabricmc.net"), 0u);
  EXPECT_EQ(requests_to("maven.fabricmc.net"), 0u);
  EXPECT_EQ(TempTree::read(tree_.root() / profile_rel), "not even JSON");
}

TEST_F(MinecraftInstallTest, StoredProfileWithTimeFieldsIsReplacedByCanonicalText) {
  tree_.write(profile_rel, world_->fabric_profile.dump(2));
  ASSERT_TRUE(install_minecraft_fabric(world_->client(), tree_.root(), true, sources_));
  EXPECT_EQ(requests_to("meta.fabricmc.net"), 1u);
  json expected = world_->fabric_profile;
  expected.erase("time");
  expected.erase("releaseTime");
  EXPECT_EQ(TempTree::read(tree_.root() / profile_rel), canonical_json_text(expected));
  // A stored profile in any whitespace that matches the pin is kept without a request.
  tree_.write(profile_rel, expected.dump(4));
  world_->server().clear_log();
  ASSERT_TRUE(install_minecraft_fabric(world_->client(), tree_.root(), true, sources_));
  EXPECT_EQ(requests_to("meta.fabricmc.net"), 0u);
  EXPECT_EQ(TempTree::read(tree_.root() / profile_rel), expected.dump(4));
}

TEST_F(MinecraftInstallTest, ProfileChecks) {
  sources_.pins.fabric_profile_sha256 = std::string(64, 'e');
  EXPECT_EQ(failure_text(install_minecraft_fabric(world_->client(), tree_.root(), true, sources_)),
            "Fabric profile checksum does not match");
  world_->add_json("meta.fabricmc.net", "/v2/versions/loader/26.3/0.20.1/profile/json", json::array());
  EXPECT_EQ(failure_text(install_minecraft_fabric(world_->client(), tree_.root(), true, sources_)),
            "Invalid Fabric profile");
  // Nesting past the reader's limit is refused by the reader, before any canonical text is made.
  world_->add_file("meta.fabricmc.net", "/v2/versions/loader/26.3/0.20.1/profile/json",
                   "{\"x\":" + std::string(200, '[') + std::string(200, ']') + "}");
  const auto deep = install_minecraft_fabric(world_->client(), tree_.root(), true, sources_);
  ASSERT_FALSE(deep);
  EXPECT_TRUE(deep.error().starts_with("recursion limit exceeded at line 1 column ")) << deep.error();
  EXPECT_FALSE(std::filesystem::exists(tree_.root() / profile_rel));
}

TEST_F(MinecraftInstallTest, DocumentAndAssetChecks) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::function<void(json&)> change_index;  // asset index objects
    std::string error;
  };
  const auto java = [](json value) { return [value](json& d) { d["javaVersion"]["majorVersion"] = value; }; };
  const Case cases[] = {
      {"major version 25.0", java(json::parse("25.0")), nullptr, "Minecraft metadata do not match the Cindral release"},
      {"major version 21", java(21), nullptr, "Minecraft metadata do not match the Cindral release"},
      {"id missing", [](json& d) { d.erase("id"); }, nullptr, "Minecraft metadata do not match the Cindral release"},
      {"other component", [](json& d) { d["javaVersion"]["component"] = "jre-legacy"; }, nullptr,
       "Minecraft metadata do not match the Cindral release"},
      {"libraries missing", [](json& d) { d.erase("libraries"); }, nullptr, "Chybí seznam: libraries"},
      {"bad rules", [](json& d) { d["libraries"][0]["rules"] = json::object(); }, nullptr, "Neplatná pravidla"},
      {"client without size", [](json& d) { d["downloads"]["client"].erase("size"); }, nullptr,
       "Download size missing"},
      {"asset hash too short", nullptr,
       [](json& o) {
         o["x"] = json{{"hash", "abc"}, {"size", 1}};
       },
       "Invalid Minecraft asset hash"},
      {"asset size fractional", nullptr,
       [](json& o) {
         o["x"] = json{{"hash", std::string(40, 'a')}, {"size", json::parse("1.5")}};
       },
       "Missing Minecraft asset size"},
      {"one hash with two sizes", nullptr,
       [](json& o) {
         auto first = o.begin().value();
         first["size"] = first["size"].get<std::uint64_t>() + 1;
         o["zz/other-size"] = first;
       },
       "Inconsistent Minecraft asset size"},
      {"objects not an object", nullptr, [](json& o) { o = json::array(); }, "Minecraft asset index is invalid"},
  };
  for (const auto& c : cases) {
    TempTree tree;
    json document = world_->version_document;
    if (c.change) {
      c.change(document);
    }
    if (c.change_index) {
      // The world's asset index, fetched as served, with the change applied.
      const auto& entry = world_->version_document["assetIndex"];
      const std::string url = entry["url"].get<std::string>();
      const std::string path = url.substr(std::string("https://piston-meta.mojang.com").size());
      std::string body;
      ASSERT_TRUE(routines::http_get_allowed(world_->client(), url, routines::limited_sink(body, 1 << 20, "big")));
      json asset_index = json::parse(body);
      c.change_index(asset_index["objects"]);
      const std::string text = asset_index.dump(2);
      document["assetIndex"] = world_->add_file("piston-meta.mojang.com", path + ".changed", text);
      document["assetIndex"]["id"] = "30";
    }
    serve_document(document);
    world_->server().clear_log();
    const auto result = install_minecraft_fabric(world_->client(), tree.root(), true, sources_);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.error) << c.name;
    EXPECT_EQ(requests_to("resources.download.minecraft.net"), 0u) << c.name;
  }
}

TEST_F(MinecraftInstallTest, NoLoggingAndUpperCaseAssetHash) {
  json document = world_->version_document;
  document.erase("logging");
  const std::string body = "upper-case asset";
  const std::string hash = ascii_upper(sha1_hex(body));
  world_->add_file("resources.download.minecraft.net", "/" + hash.substr(0, 2) + "/" + hash, body);
  const json index{{"objects", {{"a", {{"hash", hash}, {"size", body.size()}}}}}};
  const std::string text = index.dump();
  document["assetIndex"] = world_->add_file("piston-meta.mojang.com", "/v1/packages/upper/31.json", text);
  document["assetIndex"]["id"] = "31";
  serve_document(document);
  ASSERT_TRUE(install_minecraft_fabric(world_->client(), tree_.root(), true, sources_));
  EXPECT_TRUE(std::filesystem::is_regular_file(tree_.root() / "assets/objects" / hash.substr(0, 2) / hash));
  EXPECT_FALSE(std::filesystem::exists(tree_.root() / "assets/log_configs"));
}

TEST_F(MinecraftInstallTest, AssetItemsFollowTheMapOrder) {
  std::map<std::string, std::uint64_t> assets = {{"bb" + std::string(38, '1'), 5}, {"AA" + std::string(38, '2'), 7}};
  const auto items = asset_download_items(assets, sources_);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].path, "assets/objects/AA/AA" + std::string(38, '2'));
  EXPECT_EQ(items[0].url, "https://resources.download.minecraft.net/AA/AA" + std::string(38, '2'));
  EXPECT_EQ(items[0].digest, "AA" + std::string(38, '2'));
  EXPECT_EQ(items[0].size, 7u);
  EXPECT_EQ(items[1].path, "assets/objects/bb/bb" + std::string(38, '1'));
}

TEST_F(MinecraftInstallTest, SharedHashIsFetchedOnceAndPinnedLoaderReplacesItsDigest) {
  ASSERT_TRUE(install_minecraft_fabric(world_->client(), tree_.root(), true, sources_));
  EXPECT_EQ(requests_to("resources.download.minecraft.net"), world_->unique_assets);
  EXPECT_EQ(world_->asset_names, world_->unique_assets + 1);
  // The intermediary library's URL ends in "//": one '/' before the Maven path.
  bool found = false;
  for (const auto& request : world_->server().log_for_host("maven.fabricmc.net")) {
    found = found || request.path == "/net/fabricmc/intermediary/26.3/intermediary-26.3.jar";
  }
  EXPECT_TRUE(found);
  // A different pin for the loader library makes its download fail.
  TempTree other;
  sources_.pins.fabric_loader_library_sha256 = std::string(64, 'c');
  const auto result = install_minecraft_fabric(world_->client(), other.root(), true, sources_);
  ASSERT_FALSE(result);
  EXPECT_TRUE(
      result.error().starts_with("libraries/net/fabricmc/fabric-loader/0.20.1/fabric-loader-0.20.1.jar · "
                                 "Nesouhlasí integrita souboru"))
      << result.error();
}

}  // namespace
}  // namespace vesk::install
