// The game-session gate against a stand-in Core API on loopback.
#include "runtime/game_session_request.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "core_api_fixture.hpp"

namespace vesk::runtime {
namespace {

const std::string lower_token(64, 'a');
constexpr const char* path = "/api/v1/player/minecraft";

std::string credentials_json(std::string uuid = std::string(32, 'a'), std::string name = "Steve_01",
                             std::string token = std::string(16, 'T'), std::string xuid = "2535400000000000",
                             std::string client_id = "0f8fad5b-d9cb-469f-a165-70867728950e") {
  return R"({"uuid":")" + uuid + R"(","name":")" + name + R"(","accessToken":")" + token + R"(","xuid":")" + xuid +
         R"(","clientId":")" + client_id + R"("})";
}

struct AnswerCase {
  const char* name;
  std::string body;
  bool accepted;
};

class GameSessionRequest : public vesk::testing::CoreApiTest {
 protected:
  std::expected<GameCredentials, std::string> request(std::string_view token = lower_token) {
    return request_game_session(client_, token, origin_);
  }

  // Each body answered with 200: accepted, or refused with `refusal`.
  void expect_answers(std::span<const AnswerCase> cases, const std::string& refusal) {
    for (const auto& c : cases) {
      answer(path, vesk::testing::ServerResponse::text(200, c.body));
      const auto got = request();
      if (c.accepted) {
        EXPECT_TRUE(got) << c.name << ": " << got.error();
      } else {
        EXPECT_EQ(got, std::unexpected(refusal)) << c.name;
      }
    }
  }
};

TEST_F(GameSessionRequest, SendsThePostAndReturnsTheCredentials) {
  answer(path, vesk::testing::ServerResponse::text(200, credentials_json()));
  const std::string upper(64, 'F');
  const auto got = request(upper);
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(got->uuid, std::string(32, 'a'));
  EXPECT_EQ(got->name, "Steve_01");
  EXPECT_EQ(got->access_token, std::string(16, 'T'));
  EXPECT_EQ(got->xuid, "2535400000000000");
  EXPECT_EQ(got->client_id, "0f8fad5b-d9cb-469f-a165-70867728950e");

  const auto log = server_->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].path, path);
  EXPECT_EQ(log[0].header("Authorization"), "Bearer " + upper) << "upper-case token sent unchanged";
  EXPECT_EQ(log[0].header("Content-Type"), "application/json");
  EXPECT_EQ(log[0].body, R"({"action":"launch"})");
  EXPECT_EQ(log[0].header("User-Agent"), std::nullopt);
}

TEST_F(GameSessionRequest, MalformedTokenSendsNothing) {
  const std::string cases[] = {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g", ""};
  for (const auto& token : cases) {
    EXPECT_EQ(request(token), std::unexpected(std::string("Vyžaduje se platná relace POLTARU."))) << token.size();
  }
  EXPECT_EQ(server_->request_count(), 0u);
}

TEST_F(GameSessionRequest, StatusTable) {
  struct Case {
    int status;
    std::string text;
  };
  const Case cases[] = {
      {401, "Core API nevydalo herní relaci."}, {404, "Core API nevydalo herní relaci."},
      {500, "Core API nevydalo herní relaci."}, {302, "Core API nevydalo herní relaci."},
      {403, "Herní přístup je pozastaven."},    {409, "Obnov ověření Minecraft účtu v Nastavení."},
  };
  for (const auto& c : cases) {
    auto response = vesk::testing::ServerResponse::text(c.status, credentials_json());
    if (c.status == 302) {
      response.headers.emplace_back("Location", origin_ + "/elsewhere");
    }
    answer(path, response);
    EXPECT_EQ(request(), std::unexpected(c.text)) << c.status;
  }
}

TEST_F(GameSessionRequest, BodyLimit) {
  const auto valid = credentials_json();
  answer(path, vesk::testing::ServerResponse::text(200, valid + std::string(65536 - valid.size(), ' ')));
  EXPECT_TRUE(request()) << "exactly 65,536 bytes";
  answer(path, vesk::testing::ServerResponse::text(200, valid + std::string(65537 - valid.size(), ' ')));
  EXPECT_EQ(request(), std::unexpected(std::string("Neplatná odpověď herní relace.")));
}

TEST_F(GameSessionRequest, DocumentTable) {
  const std::string ok_uuid(32, 'a');
  const std::string ok_token(16, 'T');
  const std::string ok_client = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const AnswerCase cases[] = {
      {"one more member", R"({"extra":[1,{}],)" + credentials_json().substr(1), true},
      {"empty xuid", credentials_json(ok_uuid, "Steve", ok_token, ""), true},
      {"array form", R"([")" + ok_uuid + R"(","Steve",")" + ok_token + R"(","1",")" + ok_client + R"("])", true},
      {"whitespace after", credentials_json() + " \r\n\t", true},
      {"without xuid",
       R"({"uuid":")" + ok_uuid + R"(","name":"Steve","accessToken":")" + ok_token + R"(","clientId":")" + ok_client +
           R"("})",
       false},
      {"xuid as a number",
       R"({"uuid":")" + ok_uuid + R"(","name":"Steve","accessToken":")" + ok_token + R"(","xuid":1,"clientId":")" +
           ok_client + R"("})",
       false},
      {"repeated member", R"({"name":"Alex",)" + credentials_json().substr(1), false},
      {"repeated unknown member", R"({"extra":1,"extra":2,)" + credentials_json().substr(1), false},
      {"array of four", R"([")" + ok_uuid + R"(","Steve",")" + ok_token + R"(","1"])", false},
      {"array of six", R"([")" + ok_uuid + R"(","Steve",")" + ok_token + R"(","1",")" + ok_client + R"(","x"])", false},
      {"trailing text", credentials_json() + "x", false},
      {"not JSON", "<html>", false},
      {"empty body", "", false},
  };
  expect_answers(cases, "Neplatná odpověď herní relace.");
}

TEST_F(GameSessionRequest, FieldRuleTable) {
  const std::string uuid(32, 'a');
  const std::string token(16, 'T');
  const std::string xuid = "1";
  const std::string client = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const AnswerCase cases[] = {
      {"upper-case uuid", credentials_json(std::string(32, 'F'), "Steve", token, xuid, client), true},
      {"uuid with dashes", credentials_json("0f8fad5b-d9cb-469f-a165-70867728950e", "Steve", token, xuid, client),
       false},
      {"uuid with g", credentials_json(std::string(31, 'a') + "g", "Steve", token, xuid, client), false},
      {"name of 3", credentials_json(uuid, "abc", token, xuid, client), true},
      {"name of 16", credentials_json(uuid, std::string(16, 'n'), token, xuid, client), true},
      {"name of 2", credentials_json(uuid, "ab", token, xuid, client), false},
      {"name of 17", credentials_json(uuid, std::string(17, 'n'), token, xuid, client), false},
      {"name with a dash", credentials_json(uuid, "Ste-ve", token, xuid, client), false},
      {"name with a space", credentials_json(uuid, "Ste ve", token, xuid, client), false},
      {"token of 8192", credentials_json(uuid, "Steve", std::string(8192, 'a'), xuid, client), true},
      {"token with - . _", credentials_json(uuid, "Steve", "abc-def.ghi_jkl0", xuid, client), true},
      {"token of 15", credentials_json(uuid, "Steve", std::string(15, 'a'), xuid, client), false},
      {"token of 8193", credentials_json(uuid, "Steve", std::string(8193, 'a'), xuid, client), false},
      {"token with +", credentials_json(uuid, "Steve", token + "+", xuid, client), false},
      {"token with /", credentials_json(uuid, "Steve", token + "/", xuid, client), false},
      {"token with =", credentials_json(uuid, "Steve", token + "=", xuid, client), false},
      {"xuid of 20", credentials_json(uuid, "Steve", token, std::string(20, '9'), client), true},
      {"xuid of 21", credentials_json(uuid, "Steve", token, std::string(21, '9'), client), false},
      {"xuid with a letter", credentials_json(uuid, "Steve", token, "12a", client), false},
      {"clientId of 36 dashes", credentials_json(uuid, "Steve", token, xuid, std::string(36, '-')), true},
      {"clientId without dashes", credentials_json(uuid, "Steve", token, xuid, std::string(32, 'a')), false},
      {"clientId of 37", credentials_json(uuid, "Steve", token, xuid, client + "a"), false},
  };
  expect_answers(cases, "Neplatná herní relace.");
}

TEST_F(GameSessionRequest, TransportFailures) {
  EXPECT_EQ(request_game_session(client_, lower_token, dead_origin()),
            std::unexpected(std::string("Core API je nedostupné.")));

  auto cut = vesk::testing::ServerResponse::text(200, credentials_json());
  cut.close_after_bytes = 10;
  answer(path, cut);
  EXPECT_EQ(request(), std::unexpected(std::string("Chybí platná herní relace."))) << "body cut short";

  EXPECT_EQ(request_game_session(client_, lower_token, "http://example.com"),
            std::unexpected(std::string("Core API vyžaduje HTTPS nebo lokální HTTP")));
}

}  // namespace
}  // namespace vesk::runtime
