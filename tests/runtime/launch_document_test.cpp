// The launch answer of a chosen server: own-server answers and signed documents, from a
// stand-in Core API on loopback, signed with a key pair made for the test.
#include "runtime/launch_document.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/base64.hpp"
#include "common/ed25519_point.hpp"
#include "core_api_fixture.hpp"
#include "routines/error_text.hpp"
#include "runtime/launch_signature.hpp"
#include "support/failure_text.hpp"
#include "test_signer.hpp"

using vesk::testing::failure_text;

namespace vesk::runtime {
namespace {

using nlohmann::ordered_json;

constexpr std::uint64_t now_ms = 1'700'000'000'000;
const std::string token = "sign-in token as given";
const std::string unsupported = "Invalid or unsupported Wendrel game configuration";

ordered_json mod_file() {
  return {{"filename", "wover-1.0.jar"},
          {"url", "/mods/wover-1.0.jar"},
          {"sha512", nullptr},
          {"sha256", std::string(64, 'a')},
          {"size", 1234}};
}

ordered_json vanilla_manifest(std::string slug = "wendrel-1") {
  return {{"slug", slug},       {"host", "mc.wendrel.net"},       {"port", 25565},
          {"kind", "vanilla"},  {"minecraftVersion", "26.3"},     {"loader", nullptr},
          {"version", "1.0.0"}, {"files", ordered_json::array()}, {"expiresAt", now_ms + 60'000}};
}

ordered_json modded_manifest() {
  auto manifest = vanilla_manifest();
  manifest["kind"] = "modded";
  manifest["loader"] = "fabric";
  manifest["loaderVersion"] = "0.20.1";
  manifest["files"] = ordered_json::array({mod_file()});
  return manifest;
}

ordered_json own_answer() {
  return {{"official", true},
          {"slug", "poltaru"},
          {"minecraftVersion", "26.3"},
          {"host", "play.poltaru.cz"},
          {"port", 25565}};
}

class LaunchDocument : public vesk::testing::CoreApiTest {
 protected:
  void SetUp() override {
    CoreApiTest::SetUp();
    ASSERT_TRUE(signer_.ok());
    public_key_ = signer_.public_key_base64();
    ASSERT_EQ(public_key_.size(), 44u);
  }

  LaunchDocumentOptions options() const {
    return LaunchDocumentOptions{.origin = origin_, .public_key = public_key_, .clock = [] {
                                   return std::expected<std::uint64_t, std::string>(now_ms * 1'000'000 + 999'999);
                                 }};
  }

  // The signed answer around a document text.
  std::string signed_answer(const std::string& document) const {
    return ordered_json{{"document", document}, {"signature", signer_.sign_base64(document)}}.dump();
  }

  void serve(std::string_view slug, std::string body, int status = 200) {
    answer("/api/v1/wendrel/servers/" + std::string(slug) + "/launch",
           vesk::testing::ServerResponse::text(status, std::move(body)));
  }

  std::expected<LaunchTarget, std::string> fetch(std::string_view slug) {
    return fetch_launch_document(client_, token, slug, options());
  }

  // Serves the document signed and fetches it for `slug`.
  std::expected<LaunchTarget, std::string> fetch_signed(const ordered_json& manifest,
                                                        std::string_view slug = "wendrel-1") {
    serve(slug, signed_answer(manifest.dump()));
    return fetch(slug);
  }

  vesk::testing::TestSigner signer_;
  std::string public_key_;
};

TEST_F(LaunchDocument, SlugTable) {
  struct Case {
    std::string slug;
    bool passes;
  };
  const Case cases[] = {
      {"a", false},   {std::string(64, 'a'), false},
      {"ab", true},   {std::string(63, 'z'), true},
      {"-ab", false}, {"aB", false},
      {"a_b", false}, {"a.b", false},
      {"1-a", true},  {"a/b", false},
      {"", false},
  };
  for (const auto& c : cases) {
    server_->clear_log();
    const auto got = fetch(c.slug);
    ASSERT_FALSE(got) << c.slug;
    if (c.passes) {
      EXPECT_NE(got.error(), "Invalid server selection") << c.slug;
      ASSERT_EQ(server_->request_count(), 1u) << c.slug;
      EXPECT_EQ(server_->log()[0].path, "/api/v1/wendrel/servers/" + c.slug + "/launch");
    } else {
      EXPECT_EQ(got.error(), "Invalid server selection") << c.slug;
      EXPECT_EQ(server_->request_count(), 0u) << c.slug;
    }
  }
}

TEST_F(LaunchDocument, SignedVanillaAndModdedDocumentsAreAccepted) {
  const auto vanilla = fetch_signed(vanilla_manifest());
  ASSERT_TRUE(vanilla) << vanilla.error();
  const auto& manifest = std::get<SignedServerTarget>(*vanilla).manifest;
  EXPECT_EQ(manifest.slug, "wendrel-1");
  EXPECT_EQ(manifest.host, "mc.wendrel.net");
  EXPECT_EQ(manifest.port, 25565);
  EXPECT_EQ(manifest.loader, std::nullopt);
  EXPECT_EQ(manifest.expires_at, now_ms + 60'000);

  const auto log = server_->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].header("Authorization"), "Bearer " + token) << "the token is sent unchanged";

  const auto modded = fetch_signed(modded_manifest());
  ASSERT_TRUE(modded) << modded.error();
  const auto& files = std::get<SignedServerTarget>(*modded).manifest.files;
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].filename, "wover-1.0.jar");
  EXPECT_EQ(files[0].sha512, std::nullopt);
  EXPECT_EQ(files[0].size, 1234u);
}

TEST_F(LaunchDocument, AcceptanceTable) {
  struct Case {
    const char* name;
    ordered_json manifest;
    bool accepted;
  };
  const auto with = [](ordered_json manifest, const char* key, ordered_json value) {
    manifest[key] = std::move(value);
    return manifest;
  };
  const auto without = [](ordered_json manifest, const char* key) {
    manifest.erase(key);
    return manifest;
  };
  const std::vector<Case> cases = {
      {"expires exactly now", with(vanilla_manifest(), "expiresAt", now_ms), true},
      {"expires in exactly ten minutes", with(vanilla_manifest(), "expiresAt", now_ms + 600'000), true},
      {"expired 1 ms ago", with(vanilla_manifest(), "expiresAt", now_ms - 1), false},
      {"expires 600,001 ms ahead", with(vanilla_manifest(), "expiresAt", now_ms + 600'001), false},
      {"vanilla without loader keys", without(vanilla_manifest(), "loader"), true},
      {"vanilla with a loader", with(vanilla_manifest(), "loader", "fabric"), false},
      {"vanilla with a loader version", with(vanilla_manifest(), "loaderVersion", "0.20.1"), false},
      {"vanilla with one file", with(vanilla_manifest(), "files", ordered_json::array({mod_file()})), false},
      {"kind with a capital", with(vanilla_manifest(), "kind", "Vanilla"), false},
      {"other kind", with(vanilla_manifest(), "kind", "forge"), false},
      {"other Minecraft version", with(vanilla_manifest(), "minecraftVersion", "1.21.1"), false},
      {"modded", modded_manifest(), true},
      {"modded with another loader version", with(modded_manifest(), "loaderVersion", "0.20.0"), false},
      {"modded with Fabric capitalised", with(modded_manifest(), "loader", "Fabric"), false},
      {"modded without loader version", without(modded_manifest(), "loaderVersion"), false},
      {"modded without files", with(modded_manifest(), "files", ordered_json::array()), false},
      {"slug in another letter case", with(vanilla_manifest(), "slug", "Wendrel-1"), false},
      {"another slug", with(vanilla_manifest(), "slug", "wendrel-2"), false},
      {"an additional key", with(vanilla_manifest(), "motd", "hello"), true},
  };
  for (const auto& c : cases) {
    const auto got = fetch_signed(c.manifest);
    if (c.accepted) {
      EXPECT_TRUE(got) << c.name << ": " << got.error();
    } else {
      EXPECT_EQ(got, std::unexpected(unsupported)) << c.name;
    }
  }
}

TEST_F(LaunchDocument, AcceptedDocumentNeedsAValidServerAddress) {
  auto no_dot = vanilla_manifest();
  no_dot["host"] = "localhost";
  EXPECT_EQ(fetch_signed(no_dot), std::unexpected(std::string("Invalid server address")));
  auto port_zero = vanilla_manifest();
  port_zero["port"] = 0;
  EXPECT_EQ(fetch_signed(port_zero), std::unexpected(std::string("Invalid server address")));
  auto expired_and_bad = no_dot;
  expired_and_bad["expiresAt"] = now_ms - 1;
  EXPECT_EQ(fetch_signed(expired_and_bad), std::unexpected(unsupported)) << "acceptance comes first";
}

TEST_F(LaunchDocument, ArrayFormOfTheManifest) {
  const ordered_json array = {"wendrel-1", "mc.wendrel.net",      25565, "vanilla", "26.3", nullptr, nullptr,
                              "1.0.0",     ordered_json::array(), now_ms};
  EXPECT_TRUE(fetch_signed(array));
}

TEST_F(LaunchDocument, UnreadableDocuments) {
  struct Case {
    const char* name;
    std::string document;
  };
  auto unknown_in_file = modded_manifest();
  unknown_in_file["files"][0]["extra"] = 1;
  auto negative_port = vanilla_manifest();
  negative_port["port"] = -1;
  auto big_port = vanilla_manifest();
  big_port["port"] = 65536;
  auto fractional_expiry = vanilla_manifest();
  fractional_expiry["expiresAt"] = 1.5;
  const std::string repeated = R"({"slug":"wendrel-1",)" + vanilla_manifest().dump().substr(1);
  const std::string repeated_unknown = R"({"motd":"a","motd":"b",)" + vanilla_manifest().dump().substr(1);
  const Case cases[] = {
      {"unknown key in a file entry", unknown_in_file.dump()},
      {"negative port", negative_port.dump()},
      {"port above 65535", big_port.dump()},
      {"fractional expiry", fractional_expiry.dump()},
      {"repeated key", repeated},
      {"repeated unknown key", repeated_unknown},
      {"missing files",
       [] {
         auto m = vanilla_manifest();
         m.erase("files");
         return m.dump();
       }()},
      {"trailing text", vanilla_manifest().dump() + " x"},
      {"not JSON", "manifest"},
  };
  for (const auto& c : cases) {
    serve("wendrel-1", signed_answer(c.document));
    const auto expected = parse_server_manifest(c.document);
    ASSERT_FALSE(expected) << c.name;
    EXPECT_EQ(fetch("wendrel-1"), std::unexpected(routines::json_error_text(expected.error()))) << c.name;
  }
  serve("wendrel-1", signed_answer(vanilla_manifest().dump() + " \n"));
  EXPECT_TRUE(fetch("wendrel-1")) << "whitespace after the document";
}

TEST_F(LaunchDocument, SignatureChecks) {
  const auto document = vanilla_manifest().dump();
  const auto signature = signer_.sign_base64(document);
  const auto serve_pair = [this](const std::string& doc, const std::string& sig) {
    serve("wendrel-1", ordered_json{{"document", doc}, {"signature", sig}}.dump());
    return fetch("wendrel-1");
  };
  const std::string bad = "Invalid Wendrel manifest signature";
  EXPECT_TRUE(serve_pair(document, signature));
  EXPECT_EQ(serve_pair(document + " ", signature), std::unexpected(bad)) << "one space added";

  const auto unpadded = signature.substr(0, signature.find('='));
  ASSERT_NE(unpadded, signature);
  const auto decoder_text = base64_decode(unpadded);
  ASSERT_FALSE(decoder_text);
  EXPECT_EQ(serve_pair(document, unpadded), std::unexpected(decoder_text.error())) << "padding removed";
  EXPECT_EQ(serve_pair(document, "*" + signature.substr(1)),
            std::unexpected(std::string("Invalid symbol 42, offset 0.")));

  const auto short_signature = base64_encode(std::vector<std::uint8_t>(63, 1));
  EXPECT_EQ(serve_pair(document, short_signature), std::unexpected(bad)) << "63 bytes";

  vesk::testing::TestSigner other;
  EXPECT_EQ(serve_pair(document, other.sign_base64(document)), std::unexpected(bad)) << "another key";

  // The document is the string's value after JSON unescaping: escapes in the answer are fine.
  auto unicode = vanilla_manifest();
  unicode["version"] = "verze ž\t1";
  const auto unicode_text = unicode.dump();
  EXPECT_TRUE(serve_pair(unicode_text, signer_.sign_base64(unicode_text)));

  EXPECT_TRUE(verify_launch_signature(document, signature, public_key_));
  EXPECT_EQ(verify_launch_signature(document, signature), std::unexpected(bad))
      << "the placeholder key verifies nothing";
  EXPECT_EQ(verify_launch_signature(document, signature, "AAAA"), std::unexpected(bad)) << "3-byte key";
}

TEST_F(LaunchDocument, TheNeutralForgeryPassesNoKeyOfSmallOrder) {
  // R = the neutral point and S = 0 satisfies the check for a small-order key whenever the
  // message's hash kills it: about a quarter of all documents for the all-zero key.
  const std::string forgery = base64_encode(std::vector<std::uint8_t>{
      1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  const std::string zero_key = base64_encode(std::vector<std::uint8_t>(32, 0));
  auto options_with_zero_key = options();
  options_with_zero_key.public_key = zero_key;
  for (int i = 0; i < 32; ++i) {
    auto manifest = vanilla_manifest();
    manifest["host"] = "evil.example";
    manifest["expiresAt"] = now_ms + 1000 + i;
    const auto document = manifest.dump();
    EXPECT_EQ(verify_launch_signature(document, forgery, zero_key),
              std::unexpected(std::string("Invalid Wendrel manifest signature")))
        << document;
    serve("wendrel-1", ordered_json{{"document", document}, {"signature", forgery}}.dump());
    EXPECT_EQ(fetch_launch_document(client_, token, "wendrel-1", options_with_zero_key),
              std::unexpected(std::string("Invalid Wendrel manifest signature")))
        << document;
    EXPECT_FALSE(verify_launch_signature(document, forgery)) << "the build's key: " << document;
  }
  // The build's key is a point of large order, as a real key is.
  const auto built_key = base64_decode(deployment::launch_document_key);
  ASSERT_TRUE(built_key);
  EXPECT_EQ(classify_ed25519_point(*built_key), Ed25519PointKind::usable);
}

TEST_F(LaunchDocument, MissingAnswerMembers) {
  serve("wendrel-1", R"({"signature":"x"})");
  EXPECT_EQ(fetch("wendrel-1"), std::unexpected(std::string("Chybí metadata: document")));
  serve("wendrel-1", R"({"document":"{}","signature":null})");
  EXPECT_EQ(fetch("wendrel-1"), std::unexpected(std::string("Chybí metadata: signature")));
  serve("wendrel-1", R"(["document"])");
  EXPECT_EQ(fetch("wendrel-1"), std::unexpected(std::string("Chybí metadata: document")));
}

TEST_F(LaunchDocument, OwnServerAnswers) {
  struct Case {
    const char* name;
    std::string slug;
    ordered_json answer;
    std::expected<LaunchTarget, std::string> expected;
  };
  const auto with = [](ordered_json a, const char* key, ordered_json value) {
    a[key] = std::move(value);
    return a;
  };
  const auto without = [](ordered_json a, const char* key) {
    a.erase(key);
    return a;
  };
  const std::string no_document = "Chybí metadata: document";
  const std::vector<Case> cases = {
      {"own server", "poltaru", own_answer(), OfficialServerTarget{"play.poltaru.cz:25565"}},
      {"official as a string", "poltaru", with(own_answer(), "official", "true"), std::unexpected(no_document)},
      {"official false", "poltaru", with(own_answer(), "official", false), std::unexpected(no_document)},
      {"official missing", "poltaru", without(own_answer(), "official"), std::unexpected(no_document)},
      {"slug differs", "poltaru", with(own_answer(), "slug", "Poltaru"), std::unexpected(no_document)},
      {"another server", "wendrel-1", with(own_answer(), "slug", "wendrel-1"), std::unexpected(no_document)},
      {"port 65536", "poltaru", with(own_answer(), "port", 65536), std::unexpected(std::string("Invalid server port"))},
      {"port -1", "poltaru", with(own_answer(), "port", -1), std::unexpected(std::string("Invalid server port"))},
      {"port 1.0", "poltaru", with(own_answer(), "port", 1.0), std::unexpected(std::string("Invalid server port"))},
      {"port missing", "poltaru", without(own_answer(), "port"), std::unexpected(std::string("Invalid server port"))},
      {"port 0", "poltaru", with(own_answer(), "port", 0), std::unexpected(std::string("Invalid server address"))},
      {"version missing, port bad too", "poltaru", without(with(own_answer(), "port", 65536), "minecraftVersion"),
       std::unexpected(std::string("Unsupported Poltaru version"))},
      {"other version", "poltaru", with(own_answer(), "minecraftVersion", "26.2"),
       std::unexpected(std::string("Unsupported Poltaru version"))},
      {"host missing", "poltaru", without(own_answer(), "host"), std::unexpected(std::string("Chybí metadata: host"))},
      {"host a number", "poltaru", with(own_answer(), "host", 1), std::unexpected(std::string("Chybí metadata: host"))},
      {"host without a dot", "poltaru", with(own_answer(), "host", "poltaru"),
       std::unexpected(std::string("Invalid server address"))},
  };
  for (const auto& c : cases) {
    serve(c.slug, c.answer.dump());
    EXPECT_EQ(fetch(c.slug), c.expected) << c.name;
  }
}

TEST_F(LaunchDocument, OwnServerMayStillSendASignedDocument) {
  EXPECT_TRUE(fetch_signed(vanilla_manifest("poltaru"), "poltaru"));
}

TEST_F(LaunchDocument, BodyLimit) {
  const auto answer_text = signed_answer(vanilla_manifest().dump());
  serve("wendrel-1", answer_text + std::string(524'288 - answer_text.size(), ' '));
  EXPECT_TRUE(fetch("wendrel-1")) << "exactly 524,288 bytes";
  serve("wendrel-1", answer_text + std::string(524'289 - answer_text.size(), ' '));
  EXPECT_EQ(fetch("wendrel-1"), std::unexpected(std::string("Launch manifest exceeds size limit")));
}

TEST_F(LaunchDocument, TransportAndStatus) {
  serve("wendrel-1", "{}", 500);
  const auto server_error = fetch("wendrel-1");
  ASSERT_FALSE(server_error);
  EXPECT_EQ(server_error.error(), "HTTP status server error (500 Internal Server Error) for url (" + origin_ +
                                      "/api/v1/wendrel/servers/wendrel-1/launch)");
  serve("wendrel-1", "{}", 404);
  EXPECT_TRUE(failure_text(fetch("wendrel-1")).starts_with("HTTP status client error (404 Not Found)"));

  serve("wendrel-1", signed_answer(vanilla_manifest().dump()), 302);
  EXPECT_TRUE(fetch("wendrel-1")) << "a redirect's body is read as the answer";

  auto cut = vesk::testing::ServerResponse::text(200, signed_answer(vanilla_manifest().dump()));
  cut.close_after_bytes = 20;
  answer("/api/v1/wendrel/servers/wendrel-1/launch", cut);
  EXPECT_EQ(fetch("wendrel-1"), std::unexpected(std::string("request or response body error"))) << "body cut short";

  serve("wendrel-1", "{", 200);
  EXPECT_TRUE(failure_text(fetch("wendrel-1")).starts_with("EOF while parsing")) << fetch("wendrel-1").error();

  auto dead = options();
  const auto dead_at = dead_origin();
  dead.origin = dead_at;
  const auto unreachable = fetch_launch_document(client_, token, "wendrel-1", dead);
  ASSERT_FALSE(unreachable);
  EXPECT_TRUE(unreachable.error().starts_with("error sending request")) << unreachable.error();
}

TEST_F(LaunchDocument, ClockBeforeTheEpoch) {
  serve("wendrel-1", signed_answer(vanilla_manifest().dump()));
  auto broken = options();
  broken.clock = [] { return std::expected<std::uint64_t, std::string>(std::unexpect, routines::clock_error_text()); };
  EXPECT_EQ(fetch_launch_document(client_, token, "wendrel-1", broken), std::unexpected(routines::clock_error_text()));
}

}  // namespace
}  // namespace vesk::runtime
