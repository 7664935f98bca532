// The page-to-shell message form and the reply envelope.

#include <gtest/gtest.h>

#include "webshell/bridge_protocol.hpp"

namespace vesk::webshell {
namespace {

TEST(BridgeProtocol, DecodesJsonAndByteMessagesFromTheBridge) {
  auto json = parse_bridge_message(R"({"token":"t0","name":"runtime_status","kind":"json","payload":"{\"a\":[1]}"})",
                                   "t0");
  ASSERT_TRUE(json) << json.error();
  EXPECT_EQ(json->name, "runtime_status");
  EXPECT_EQ(std::get<nlohmann::json>(json->payload), nlohmann::json::parse(R"({"a":[1]})"));
  auto bytes = parse_bridge_message(R"({"token":"t0","name":"x","kind":"bytes","payload":"AQL/"})", "t0");
  ASSERT_TRUE(bytes) << bytes.error();
  EXPECT_EQ(std::get<Bytes>(bytes->payload), (Bytes{1, 2, 255}));
}

TEST(BridgeProtocol, RefusesMessagesWithoutTheTokenOrMalformed) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"no token", R"({"name":"x","kind":"json","payload":"{}"})", "bridge message from an unknown sender"},
      {"wrong token", R"({"token":"t1","name":"x","kind":"json","payload":"{}"})",
       "bridge message from an unknown sender"},
      {"empty token", R"({"token":"","name":"x","kind":"json","payload":"{}"})",
       "bridge message from an unknown sender"},
      {"not json", "hello", "malformed bridge message"},
      {"not an object", "[1]", "malformed bridge message"},
      {"no name", R"({"token":"t0","kind":"json","payload":"{}"})", "malformed bridge message"},
      {"bad kind", R"({"token":"t0","name":"x","kind":"xml","payload":"{}"})", "malformed bridge message kind"},
      {"bad args", R"({"token":"t0","name":"x","kind":"json","payload":"{"})", "malformed bridge message arguments"},
      {"bad base64", R"({"token":"t0","name":"x","kind":"bytes","payload":"***"})", "malformed bridge message bytes"},
  };
  for (const Case& c : cases) {
    auto parsed = parse_bridge_message(c.text, "t0");
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_EQ(parsed.error(), c.error) << c.name;
  }
}

TEST(BridgeProtocol, EnvelopesCarryTheValueTheBytesOrTheTextItself) {
  EXPECT_EQ(reply_envelope(Answer{Answer::Kind::json, R"({"a":null})", {}}), R"({"ok":true,"json":{"a":null}})");
  EXPECT_EQ(reply_envelope(Answer{Answer::Kind::bytes, {}, {0, 255}}), R"({"ok":true,"bytes":"AP8="})");
  auto rejection = nlohmann::json::parse(reply_envelope(Answer{Answer::Kind::rejection, "Chyba \"x\"\n", {}}));
  EXPECT_EQ(rejection, (nlohmann::json{{"ok", false}, {"error", "Chyba \"x\"\n"}}));
}

TEST(BridgeProtocol, TheScriptCarriesItsTokenAndTokensDiffer) {
  auto a = make_bridge_token();
  auto b = make_bridge_token();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 32u);
  EXPECT_NE(*a, *b);
  std::string script = bridge_script(*a);
  EXPECT_NE(script.find("'" + *a + "'"), std::string::npos);
  EXPECT_NE(script.find("__VESK__"), std::string::npos);
}

}  // namespace
}  // namespace vesk::webshell
