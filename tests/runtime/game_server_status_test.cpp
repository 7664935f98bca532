// The game-server gate against a stand-in Core API on loopback.
#include "runtime/game_server_status.hpp"

#include <gtest/gtest.h>

#include "core_api_fixture.hpp"

namespace vesk::runtime {
namespace {

constexpr const char* path = "/api/v1/game/server";
constexpr std::string_view address = "mc.example-1.net:25565";

class GameServerStatus : public vesk::testing::CoreApiTest {
 protected:
  std::expected<std::string, std::string> check(std::string_view version = "26.3", std::string_view setting = address) {
    return check_game_server(client_, version, setting, origin_);
  }
};

TEST_F(GameServerStatus, OnlineWithTheVersionGivesTheConfiguredAddress) {
  answer(path, vesk::testing::ServerResponse::text(200, R"({"players":3,"state":"online","minecraftVersion":"26.3"})"));
  EXPECT_EQ(check(), std::string(address));
  const auto log = server_->log();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].header("Authorization"), std::nullopt);
  EXPECT_EQ(log[0].body, "");
  EXPECT_EQ(check_game_server(client_, "26.3", "PLAY.example.com:1", origin_), std::string("PLAY.example.com:1"));
}

TEST_F(GameServerStatus, AddressSettingOutsideTheCharacterSetSendsNothing) {
  for (const std::string_view setting :
       {" mc.example.net:25565", "mc.example.net:25565 ", "mc/example:1", "mc_x.net:1"}) {
    EXPECT_EQ(check("26.3", setting), std::unexpected(std::string("Neplatná adresa herního serveru."))) << setting;
  }
  EXPECT_EQ(server_->request_count(), 0u);
}

// An online answer padded with whitespace to `size` bytes.
std::string padded_to(std::size_t size) {
  std::string body = R"({"state":"online","minecraftVersion":"26.3"})";
  body.resize(size, ' ');
  return body;
}

TEST_F(GameServerStatus, AnswerTable) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::expected<std::string, std::string> expected;
  };
  const std::string unverifiable = "Stav serveru nelze ověřit.";
  const std::string offline = "Herní server není dostupný.";
  const std::string other_version = "Herní server vyžaduje jinou verzi Minecraftu.";
  const Case cases[] = {
      {"state in other letter case", 200, R"({"state":"Online","minecraftVersion":"26.3"})", std::unexpected(offline)},
      {"state missing", 200, R"({"minecraftVersion":"26.3"})", std::unexpected(offline)},
      {"state not a string", 200, R"({"state":true,"minecraftVersion":"26.3"})", std::unexpected(offline)},
      {"whole answer an array", 200, R"(["online","26.3"])", std::unexpected(offline)},
      {"version missing", 200, R"({"state":"online"})", std::unexpected(other_version)},
      {"other version", 200, R"({"state":"online","minecraftVersion":"26.3.1"})", std::unexpected(other_version)},
      {"version a number", 200, R"({"state":"online","minecraftVersion":26.3})", std::unexpected(other_version)},
      {"not JSON", 200, "online", std::unexpected(unverifiable)},
      {"404", 404, R"({"state":"online","minecraftVersion":"26.3"})", std::unexpected(unverifiable)},
      {"500", 500, R"({"state":"online","minecraftVersion":"26.3"})", std::unexpected(unverifiable)},
      {"redirect is read as the answer", 302, R"({"state":"online","minecraftVersion":"26.3"})", std::string(address)},
      {"a body of exactly 65,536 bytes", 200, padded_to(65'536), std::string(address)},
      {"a body one byte past 65,536", 200, padded_to(65'537), std::unexpected(unverifiable)},
      {"a body of 8 MiB", 200, padded_to(8u << 20), std::unexpected(unverifiable)},
  };
  for (const auto& c : cases) {
    answer(path, vesk::testing::ServerResponse::text(c.status, c.body));
    EXPECT_EQ(check(), c.expected) << c.name;
  }
}

TEST_F(GameServerStatus, RequestedVersionIsComparedExactly) {
  answer(path, vesk::testing::ServerResponse::text(200, R"({"state":"online","minecraftVersion":"1.21.1"})"));
  EXPECT_EQ(check("1.21.1"), std::string(address));
  EXPECT_EQ(check("26.3"), std::unexpected(std::string("Herní server vyžaduje jinou verzi Minecraftu.")));
}

TEST_F(GameServerStatus, UnreachableCoreApi) {
  EXPECT_EQ(check_game_server(client_, "26.3", address, dead_origin()),
            std::unexpected(std::string("Stav serveru nelze ověřit.")));
  EXPECT_EQ(check_game_server(client_, "26.3", address, "ftp://127.0.0.1"),
            std::unexpected(std::string("Core API vyžaduje HTTPS nebo lokální HTTP")));
}

}  // namespace
}  // namespace vesk::runtime
