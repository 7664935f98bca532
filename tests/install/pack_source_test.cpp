#include "install/pack_source.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/digest.hpp"
#include "support/tls_server.hpp"

namespace vesk::install {
namespace {

using vesk::testing::ServerRequest;
using vesk::testing::ServerResponse;

ModEntry cdn_entry(const std::string& name) {
  return ModEntry{.filename = name,
                  .url = "https://cdn.modrinth.com/data/AbCd1234/versions/XyZ98765/" + name,
                  .sha512 = std::nullopt,
                  .sha256 = *digest_hex(DigestKind::sha256, name),
                  .size = 100};
}

ModManifest production(std::string version) {
  return ModManifest{.version = std::move(version),
                     .minecraft_version = "26.3",
                     .fabric_version = "0.20.1",
                     .test_only = false,
                     .files = {cdn_entry("sodium.jar"), cdn_entry("lithium.jar")}};
}

class PackSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = vesk::testing::TlsServer::start({.plain_http = true});
    ASSERT_TRUE(started) << started.error();
    server_ = std::move(*started);
    options_.core_api_origin = server_->origin();
  }

  void serve(std::string_view path, ServerResponse response) {
    server_->route(std::string(path), [response](const ServerRequest&) { return response; });
  }
  void serve(std::string_view path, const ModManifest& manifest) {
    serve(path, ServerResponse::text(200, write_mod_manifest(manifest)));
  }
  std::size_t requests_for(std::string_view path) const {
    std::size_t count = 0;
    for (const auto& request : server_->log()) count += request.path == path ? 1 : 0;
    return count;
  }

  std::unique_ptr<vesk::testing::TlsServer> server_;
  PackSourceOptions options_;
};

TEST_F(PackSourceTest, ARecentProductionPackIsInstalledAndAnOlderOneFallsBackToTheBaseline) {
  struct Case {
    const char* version;
    bool baseline;
  };
  const Case cases[] = {{"1.0.4", false}, {"1.0.5", false}, {"1.1.0", false}, {"2.0.0", false},
                        {"1.0.3", true},  {"0.9.9", true},  {"0.10.0", true}};
  serve(baseline_cindral_pack_path, production("1.0.4"));
  for (const auto& c : cases) {
    server_->clear_log();
    serve(current_cindral_pack_path, production(c.version));
    const auto pack = current_cindral_pack(options_);
    ASSERT_TRUE(pack) << c.version << ": " << pack.error();
    EXPECT_EQ(*pack, production(c.baseline ? "1.0.4" : c.version)) << c.version;
    EXPECT_EQ(requests_for(baseline_cindral_pack_path), c.baseline ? 1u : 0u) << c.version;
  }
}

TEST_F(PackSourceTest, TheRequestCarriesNoCredentialsAndNoUserAgent) {
  serve("/pack.json", production("1.0.4"));
  ASSERT_TRUE(fetch_pack_manifest("/pack.json", options_));
  const auto log = server_->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_FALSE(log[0].header("Authorization"));
  EXPECT_FALSE(log[0].header("User-Agent"));
}

TEST_F(PackSourceTest, RefusedAnswersAndDocuments) {
  const auto manifest_text = write_mod_manifest(production("1.0.4"));
  auto padded = [&manifest_text](std::size_t total) {
    return ServerResponse::text(200, manifest_text + std::string(total - manifest_text.size(), ' '));
  };
  auto without_files = production("1.0.4");
  without_files.files.clear();
  struct Case {
    const char* name;
    ServerResponse response;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"redirect is not followed", ServerResponse::redirect(302, server_->origin() + "/elsewhere"),
       "Core API neposkytlo herní modpack (HTTP 302 Found)."},
      {"not found", ServerResponse::text(404, "{}"), "Core API neposkytlo herní modpack (HTTP 404 Not Found)."},
      {"server error", ServerResponse::text(500, "{}"),
       "Core API neposkytlo herní modpack (HTTP 500 Internal Server Error)."},
      {"status without a phrase", ServerResponse::text(599, "{}"),
       "Core API neposkytlo herní modpack (HTTP 599 <unknown status code>)."},
      {"body of exactly the limit", padded(max_pack_manifest_bytes), ""},
      {"body one byte over the limit", padded(max_pack_manifest_bytes + 1), "Příliš velký manifest modů"},
      {"unknown field", ServerResponse::text(200, "{\"Version\":\"1.0.4\"}"),
       "unknown field `Version`, expected one of `version`, `minecraftVersion`, `fabricVersion`, `testOnly`, "
       "`files` at line 1 column 10"},
      {"pack rules", ServerResponse::text(200, write_mod_manifest(without_files)), "Nepodporovaný modpack"},
  };
  for (const auto& c : cases) {
    serve("/pack.json", c.response);
    const auto fetched = fetch_pack_manifest("/pack.json", options_);
    if (c.error.empty()) {
      ASSERT_TRUE(fetched) << c.name << ": " << fetched.error();
      EXPECT_EQ(*fetched, production("1.0.4")) << c.name;
    } else {
      ASSERT_FALSE(fetched) << c.name;
      EXPECT_EQ(fetched.error(), c.error) << c.name;
    }
  }
  EXPECT_EQ(requests_for("/elsewhere"), 0u);
}

TEST_F(PackSourceTest, TheChoiceRefusesPacksOfAnotherKindOrRevision) {
  auto test_only = ModManifest{.version = "test-1.21.1-fabric-0.16.14-pack1",
                               .minecraft_version = "1.21.1",
                               .fabric_version = "0.16.14",
                               .test_only = true,
                               .files = {ModEntry{.filename = "fabric-api-0.116.1+1.21.1.jar",
                                                  .url = "https://cdn.modrinth.com/data/P7dR8mSH/versions/vtBTVr1F/"
                                                         "fabric-api-0.116.1%2B1.21.1.jar",
                                                  .sha512 = std::string(128, 'a'),
                                                  .sha256 = std::nullopt,
                                                  .size = 10}}};
  auto test_pack = production("1.0.9");
  test_pack.minecraft_version = "1.21.1";
  test_pack.fabric_version = "0.16.14";
  for (auto& entry : test_pack.files) entry.url = "/api/v1/game/artifacts/1.0.9/" + entry.filename;
  struct Case {
    const char* name;
    ModManifest current;
    std::optional<ModManifest> baseline;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"test-only pack as production", test_only, std::nullopt, "Invalid Cindral production pack"},
      {"test pack as production", test_pack, std::nullopt, "Invalid Cindral production pack"},
      {"baseline of another revision", production("1.0.3"), production("1.0.5"), "Invalid Cindral baseline pack"},
      {"baseline test pack", production("1.0.3"), test_pack, "Invalid Cindral baseline pack"},
  };
  for (const auto& c : cases) {
    server_->clear_log();
    serve(current_cindral_pack_path, c.current);
    if (c.baseline) serve(baseline_cindral_pack_path, *c.baseline);
    const auto pack = current_cindral_pack(options_);
    ASSERT_FALSE(pack) << c.name;
    EXPECT_EQ(pack.error(), c.error) << c.name;
    EXPECT_EQ(requests_for(baseline_cindral_pack_path), c.baseline ? 1u : 0u) << c.name;
  }
}

TEST_F(PackSourceTest, AFailedProductionFetchIsReturnedWithoutTryingTheBaseline) {
  serve(current_cindral_pack_path, ServerResponse::text(500, ""));
  serve(baseline_cindral_pack_path, production("1.0.4"));
  const auto pack = current_cindral_pack(options_);
  ASSERT_FALSE(pack);
  EXPECT_EQ(pack.error(), "Core API neposkytlo herní modpack (HTTP 500 Internal Server Error).");
  EXPECT_EQ(requests_for(baseline_cindral_pack_path), 0u);

  server_.reset();  // nothing listens any more
  const auto unreachable = current_cindral_pack(options_);
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().starts_with("error sending request for url (")) << unreachable.error();
}

TEST_F(PackSourceTest, AProductionFetchThatTimesOutIsReturnedWithoutTryingTheBaseline) {
  auto stalled = ServerResponse::text(200, write_mod_manifest(production("1.0.3")));
  stalled.stall_before_head = std::chrono::milliseconds(3'000);
  serve(current_cindral_pack_path, stalled);
  serve(baseline_cindral_pack_path, production("1.0.4"));
  options_.client_options.total_timeout = std::chrono::milliseconds(200);
  const auto pack = current_cindral_pack(options_);
  ASSERT_FALSE(pack);
  EXPECT_EQ(pack.error(),
            "error sending request for url (" + server_->origin() + std::string(current_cindral_pack_path) + ")");
  EXPECT_EQ(requests_for(baseline_cindral_pack_path), 0u);
}

TEST(PackManifestClient, HasItsOwnSettings) {
  const auto options = pack_manifest_client_options();
  EXPECT_EQ(options.connect_timeout, std::chrono::milliseconds(3'000));
  EXPECT_EQ(options.total_timeout, std::chrono::milliseconds(30'000));
  EXPECT_EQ(options.redirects, routines::RedirectPolicy::none);
  EXPECT_FALSE(options.use_proxy);
  EXPECT_FALSE(options.user_agent);
  EXPECT_FALSE(options.test_transport);
}

TEST_F(PackSourceTest, AnOriginOutsideTheRulesIsRefusedBeforeAnyRequest) {
  options_.core_api_origin = "http://example.com";
  const auto fetched = fetch_pack_manifest("/pack.json", options_);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error(), "Core API vyžaduje HTTPS nebo lokální HTTP");
  EXPECT_EQ(server_->request_count(), 0u);
}

}  // namespace
}  // namespace vesk::install
