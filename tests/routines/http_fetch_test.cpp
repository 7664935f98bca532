// http_get_allowed, fetch_json and the JSON member readers, against a loopback TLS
// server reached through the test transport.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "routines/http_client.hpp"
#include "routines/json_fields.hpp"
#include "support/failure_text.hpp"
#include "support/loopback_tls_test.hpp"
#include "support/test_ca.hpp"
#include "support/tls_server.hpp"
#include "support/tls_test_transport.hpp"

using vesk::testing::failure_text;

namespace vesk::routines {
namespace {

using testing::ServerRequest;
using testing::ServerResponse;

class HttpFetchTest : public testing::LoopbackTlsTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoopbackTlsTest::SetUp());
    auto made = HttpClient::create(testing::loopback_client_options(server_->port(), *ca_));
    ASSERT_TRUE(made.has_value());
    client_ = std::make_unique<HttpClient>(std::move(*made));
  }

  std::unique_ptr<HttpClient> client_;
};

// A JSON document of exactly `size` bytes: one string.
std::string json_of_size(std::size_t size) { return "\"" + std::string(size - 2, 'a') + "\""; }

TEST_F(HttpFetchTest, MetadataCapWithAndWithoutContentLength) {
  struct Case {
    std::string_view name;
    std::size_t size;
    testing::Framing framing;
    bool accepted;
  };
  const Case cases[] = {
      {"exactly 32 MiB, content-length", json_metadata_limit, testing::Framing::content_length, true},
      {"exactly 32 MiB, chunked", json_metadata_limit, testing::Framing::chunked, true},
      {"one byte more, content-length", json_metadata_limit + 1, testing::Framing::content_length, false},
      {"one byte more, chunked", json_metadata_limit + 1, testing::Framing::chunked, false},
      {"one byte more, close-delimited", json_metadata_limit + 1, testing::Framing::close_delimited, false},
  };
  for (const auto& c : cases) {
    auto body = std::make_shared<const std::string>(json_of_size(c.size));
    server_->route("/meta.json", [body, framing = c.framing](const ServerRequest&) {
      ServerResponse response = ServerResponse::text(200, *body);
      response.framing = framing;
      return response;
    });
    const auto value = fetch_json(*client_, "https://piston-meta.mojang.com/meta.json");
    if (c.accepted) {
      ASSERT_TRUE(value.has_value()) << c.name << ": " << value.error();
      EXPECT_EQ(value->get_ref<const std::string&>().size(), c.size - 2) << c.name;
    } else {
      ASSERT_FALSE(value.has_value()) << c.name;
      EXPECT_EQ(value.error(), "Příliš velká metadata") << c.name;
    }
  }
}

TEST_F(HttpFetchTest, FailureTexts) {
  server_->route("/ok.json", [](const ServerRequest&) { return ServerResponse::text(200, R"({"a":1})"); });
  server_->route("/missing", [](const ServerRequest&) { return ServerResponse::text(404, "gone"); });
  server_->route("/broken", [](const ServerRequest&) { return ServerResponse::text(500, "oops"); });
  server_->route("/bad.json", [](const ServerRequest&) { return ServerResponse::text(200, "{\"a\":1,\"a\":2}"); });
  struct Case {
    std::string_view name;
    std::string_view url;
    std::string_view error;
  };
  const Case cases[] = {
      {"404", "https://launchermeta.mojang.com/missing",
       "HTTP status client error (404 Not Found) for url (https://launchermeta.mojang.com/missing)"},
      {"500", "https://launchermeta.mojang.com/broken",
       "HTTP status server error (500 Internal Server Error) for url (https://launchermeta.mojang.com/broken)"},
      {"relative text", "ok.json", "relative URL without a base"},
      {"bad port", "https://launchermeta.mojang.com:99999/ok.json", "invalid port number"},
      {"off-list host", "https://evil.example/ok.json", "Nepovolený zdroj souboru"},
      {"plain http", "http://launchermeta.mojang.com/ok.json", "Nepovolený zdroj souboru"},
      {"duplicate key", "https://launchermeta.mojang.com/bad.json", "duplicate field `a` at line 1 column 10"},
  };
  for (const auto& c : cases) {
    const auto value = fetch_json(*client_, c.url);
    ASSERT_FALSE(value.has_value()) << c.name;
    EXPECT_EQ(value.error(), c.error) << c.name;
  }
  EXPECT_TRUE(server_->log_for_host("evil.example").empty());
  const auto good = fetch_json(*client_, "https://launchermeta.mojang.com/ok.json");
  ASSERT_TRUE(good.has_value()) << good.error();
  EXPECT_EQ((*good)["a"], 1);
}

TEST_F(HttpFetchTest, ErrorStatusBodyIsNotDelivered) {
  server_->route("/missing", [](const ServerRequest&) { return ServerResponse::text(404, "gone"); });
  std::string body;
  const auto head = http_get_allowed(*client_, "https://github.com/missing", limited_sink(body, 100, "too big"));
  ASSERT_FALSE(head.has_value());
  EXPECT_TRUE(body.empty());
}

TEST(JsonFields, RequiredMembers) {
  const auto document = nlohmann::json::parse(R"({"s":"text","a":[1,2],"n":null,"num":5,"o":{}})");
  struct Case {
    std::string_view name;
    nlohmann::json value;
    std::string_view key;
    bool str_ok;
    bool array_ok;
  };
  const Case cases[] = {
      {"string member", document, "s", true, false},
      {"array member", document, "a", false, true},
      {"null member counts as missing", document, "n", false, false},
      {"number member", document, "num", false, false},
      {"object member", document, "o", false, false},
      {"absent member", document, "zzz", false, false},
      {"value not an object", nlohmann::json::array({"s"}), "s", false, false},
      {"string value", nlohmann::json("s"), "s", false, false},
  };
  for (const auto& c : cases) {
    const auto text = required_str(c.value, c.key);
    const auto list = required_array(c.value, c.key);
    EXPECT_EQ(text.has_value(), c.str_ok) << c.name;
    EXPECT_EQ(list.has_value(), c.array_ok) << c.name;
    if (!c.str_ok) {
      EXPECT_EQ(failure_text(text), "Chybí metadata: " + std::string(c.key)) << c.name;
    }
    if (!c.array_ok) {
      EXPECT_EQ(failure_text(list), "Chybí seznam: " + std::string(c.key)) << c.name;
    }
  }
  // Read in place: the results refer into the document.
  const auto text = required_str(document, "s");
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->data(), document["s"].get_ref<const std::string&>().data());
  const auto list = required_array(document, "a");
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(&list->get(), &document["a"].get_ref<const nlohmann::json::array_t&>());
}

}  // namespace
}  // namespace vesk::routines
