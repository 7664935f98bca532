// The play command end to end: a stand-in Core API over plain HTTP on loopback, the
// installer's fixture world for Java, the game and the mods, and a Java runtime whose
// Java executable starts the fake java, which records how the game was started.
#include "runtime/play_command.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "child_helpers.hpp"
#include "common/digest.hpp"
#include "fake_env.hpp"
#include "install/mods_transaction.hpp"
#include "install/world_test.hpp"
#include "installed_world.hpp"
#include "routines/runtime_busy.hpp"
#include "routines/runtime_lock.hpp"
#include "runtime/session_commands.hpp"
#include "support/temp_tree.hpp"
#include "support/tls_test_transport.hpp"
#include "test_signer.hpp"

namespace vesk::runtime {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;
using vesk::testing::ServerRequest;
using vesk::testing::ServerResponse;
using vesk::testing::TempTree;

constexpr std::string_view cdn_host = "localhost";
constexpr std::uint64_t now_ms = 1'700'000'000'000;
const std::string token(64, 'a');
const std::string game_token(40, 'T');
const std::string own_address = "play.poltaru.test:25565";

std::string credentials_json() {
  return ordered_json{{"uuid", std::string(32, 'b')},
                      {"name", "Steve_01"},
                      {"accessToken", game_token},
                      {"xuid", "2535400000000000"},
                      {"clientId", "0f8fad5b-d9cb-469f-a165-70867728950e"}}
      .dump();
}

ordered_json release_document() {
  return {{"managedCindral", true},
          {"launchEnabled", true},
          {"installedProfile", {{"minecraftVersion", "26.3"}, {"fabricVersion", "0.20.1"}}}};
}

std::string unhex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Asks the "window" to close by ending the process, as a game that closes would.
class TerminatingCloser final : public platform::WindowCloser {
 public:
  bool request_close(std::uint32_t pid) override { return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0; }
};

class PlayTest : public install::testing::WorldTest {
 protected:
  PlayTest() : PlayTest(install::testing::UniverseScale::without_assets()) {}
  explicit PlayTest(install::testing::UniverseScale scale) : WorldTest(std::move(scale)) {}

  void SetUp() override {
    ASSERT_TRUE(vesk::testing::sigpipe_ignored);
    WorldTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(routines::runtime_busy_flag().load(), 0u) << "an earlier test left the busy flag set";
    auto started = vesk::testing::TlsServer::start({.plain_http = true});
    ASSERT_TRUE(started) << started.error();
    core_ = std::move(*started);
    ASSERT_TRUE(signer_.ok());
    root_ = tree_.root() / "poltaru-runtime";

    options_.core_api_origin = core_->origin();
    options_.game_server_address = own_address;
    options_.launch_document_key = signer_.public_key_base64();
    options_.clock = [] { return std::expected<std::uint64_t, std::string>(now_ms * 1'000'000); };
    auto& installation = options_.installation;
    installation.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca());
    installation.sources = world().sources();
    installation.sources.java_index_segment = add_fake_java_runtime();
    installation.mods.client_options = vesk::testing::loopback_client_options(world().server().port(), world().ca(),
                                                                              install::mod_download_client_options());
    installation.mods.policy.mod_cdn_host = cdn_host;
    installation.mods.core_api_origin = core_->origin();
    options_.pack_source.core_api_origin = core_->origin();
    options_.pack_source.policy.mod_cdn_host = cdn_host;
    // A machine without the official launcher's profile.
    options_.installed_profile.env = vesk::testing::env_of({{"HOME", (tree_.root() / "home").string()}});
    options_.env = vesk::testing::env_of({});
    options_.store = GameSessionStore::make(SessionOptions{.window_closer = std::make_shared<TerminatingCloser>()});

    serve_json("/api/v1/game/release", release_document().dump());
    serve_json("/api/v1/game/server", R"({"state":"online","minecraftVersion":"26.3"})");
    serve_json("/api/v1/player/minecraft", credentials_json());
    sodium_ = mod("sodium.jar", "sodium bytes");
    serve_json("/api/v1/game/cindral-pack/current",
               install::write_mod_manifest(install::ModManifest{.version = "1.0.4",
                                                                .minecraft_version = "26.3",
                                                                .fabric_version = "0.20.1",
                                                                .test_only = false,
                                                                .files = {sodium_}}));
  }

  void TearDown() override {
    // A session left running would keep the process-wide flag from the next test.
    if (!options_.store) return;
    if (auto session = options_.store->lock()) {
      if (auto& child = session->record().child) (void)child->kill();
    }
    EXPECT_TRUE(vesk::testing::wait_until([&] { return routines::runtime_busy_flag().load() == 0; }));
  }

  // A Java 25 runtime of its own index in the world: its Java executable runs `program` (the
  // fake java by default).
  std::string add_fake_java_runtime(const std::string& program = VESK_FAKE_JAVA) {
    return add_java_runtime("exec '" + program + "' \"$@\"\n");
  }

  // A Java 25 runtime of its own index in the world whose Java executable is a shell script
  // of that body.
  std::string add_java_runtime(const std::string& script_body) {
    const std::string script = "#!/bin/sh\n" + script_body;
    nlohmann::json files = nlohmann::json::object();
    files["bin"] = {{"type", "directory"}};
    const auto file = [&](const std::string& name, const std::string& body, bool executable) {
      const auto raw = world().add_file("piston-data.mojang.com", "/v1/objects/fake-java/" + name, body);
      files[name] = {{"type", "file"}, {"executable", executable}, {"downloads", {{"raw", raw}}}};
    };
    file(std::string(platform::game_platform().java_exe), script, true);
    file("release", "JAVA_VERSION=\"25.0.1\"\n", false);
    const std::string manifest = nlohmann::json{{"files", files}}.dump(2);
    const std::string sha1 = *digest_hex(DigestKind::sha1, manifest);
    const auto entry = world().add_file("piston-meta.mojang.com", "/v1/packages/" + sha1 + "/manifest.json", manifest);
    const std::string segment = *digest_hex(DigestKind::sha1, "play test runtime index " + script_body);
    nlohmann::json build = {{"version", {{"name", "25.0.1"}}}, {"manifest", entry}};
    nlohmann::json index;
    index[std::string(platform::game_platform().java_runtime_key)]["java-runtime-epsilon"] = nlohmann::json::array(
        {build});
    world().add_json("piston-meta.mojang.com", "/v1/products/java-runtime/" + segment + "/all.json", index);
    return segment;
  }

  install::ModEntry mod(const std::string& name, const std::string& bytes) {
    const auto path = "/data/AbCd1234/versions/XyZ98765/" + name;
    world().add_file(std::string(cdn_host), path, bytes);
    return install::ModEntry{.filename = name,
                             .url = "https://" + std::string(cdn_host) + path,
                             .sha512 = std::nullopt,
                             .sha256 = *digest_hex(DigestKind::sha256, bytes),
                             .size = bytes.size()};
  }

  void serve_json(const std::string& path, std::string body, int status = 200) {
    core_->route(path,
                 [response = ServerResponse::text(status, std::move(body))](const ServerRequest&) { return response; });
  }

  // A signed launch document of a modded community server.
  void serve_signed_server(const std::string& slug) {
    const std::string document = ordered_json{
        {"slug", slug},
        {"host", "mc.wendrel.net"},
        {"port", 25566},
        {"kind", "modded"},
        {"minecraftVersion", "26.3"},
        {"loader", "fabric"},
        {"loaderVersion", "0.20.1"},
        {"version", "server-7"},
        {"files", ordered_json::array({ordered_json{{"filename", sodium_.filename},
                                                    {"url", sodium_.url},
                                                    {"sha512", nullptr},
                                                    {"sha256", *sodium_.sha256},
                                                    {"size", sodium_.size}}})},
        {"expiresAt",
         now_ms + 60'000}}.dump();
    serve_json("/api/v1/wendrel/servers/" + slug + "/launch",
               ordered_json{{"document", document}, {"signature", signer_.sign_base64(document)}}.dump());
  }

  void serve_own_server() {
    serve_json("/api/v1/wendrel/servers/poltaru/launch", ordered_json{{"official", true},
                                                                      {"slug", "poltaru"},
                                                                      {"minecraftVersion", "26.3"},
                                                                      {"host", "own.poltaru.test"},
                                                                      {"port", 25577}}
                                                             .dump());
  }

  std::expected<GameSession, std::string> play(PlayRequest request) {
    return run_play_session(root_, request, options_);
  }

  // The Core API paths asked for, in order.
  std::vector<std::string> core_paths() const {
    std::vector<std::string> paths;
    for (const auto& request : core_->log()) paths.push_back(request.method + " " + request.path);
    return paths;
  }

  // What the fake java recorded in the game folder, once it has.
  nlohmann::json launch_record(const fs::path& game_dir) const {
    const auto file = game_dir / "fake-java-record.json";
    EXPECT_TRUE(vesk::testing::wait_until([&] { return fs::exists(file) && fs::file_size(file) > 0; }));
    return nlohmann::json::parse(TempTree::read(file));
  }

  // Waits until the monitor has ended the session; its snapshot then.
  GameSession ended_session() {
    GameSession last;
    EXPECT_TRUE(vesk::testing::wait_until([&] {
      auto status = runtime_session_status(*options_.store);
      if (!status) return false;
      last = *status;
      return last.phase != phase_running;
    }));
    return last;
  }

  // The flag and the runtime lock file are both free again.
  void expect_released(const char* when) {
    EXPECT_EQ(routines::runtime_busy_flag().load(), 0u) << when;
    EXPECT_TRUE(routines::acquire_runtime_lock(root_).has_value()) << when;
  }

  std::unique_ptr<vesk::testing::TlsServer> core_;
  vesk::testing::TestSigner signer_;
  fs::path root_;
  PlayOptions options_;
  install::ModEntry sodium_;
};

TEST_F(PlayTest, SignedServerRoadIgnoresTheFlagsAndStartsTheGameOnTheServer) {
  serve_signed_server("wendrel-1");
  const auto session = play({token, true, true, "wendrel-1"});
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(session->phase, "running");
  EXPECT_TRUE(session->game);
  EXPECT_TRUE(session->pid);
  EXPECT_EQ(session->ram_mb, 4096u);
  ASSERT_TRUE(session->log_path);
  EXPECT_TRUE(session->log_path->ends_with("/minecraft.log")) << *session->log_path;
  EXPECT_EQ(core_paths(), (std::vector<std::string>{"GET /api/v1/wendrel/servers/wendrel-1/launch",
                                                    "POST /api/v1/player/minecraft", "POST /api/v1/player/minecraft"}))
      << "no release gate and no game-server check on this road";

  const auto record = launch_record(root_ / "instances/wendrel-1/game");
  const std::string channel = unhex(record["stdin"]);
  EXPECT_NE(channel.find("--quickPlayMultiplayer"), std::string::npos);
  EXPECT_NE(channel.find("mc.wendrel.net:25566"), std::string::npos);
  EXPECT_EQ(TempTree::read(root_ / "instances/wendrel-1/game/mods/sodium.jar"), "sodium bytes");

  // While the game runs the session keeps the flag and the lock file.
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1u);
  const GameSession ended = ended_session();
  EXPECT_EQ(ended.phase, "completed");
  EXPECT_EQ(ended.revision, session->revision + 1);
  expect_released("after the game ended");
}

TEST_F(PlayTest, ManagedPackRoadPassesEveryGateAndAsksTheServerTwice) {
  const auto session = play({token, false, true, std::nullopt});
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(core_paths(),
            (std::vector<std::string>{"GET /api/v1/game/release", "GET /api/v1/game/server",
                                      "POST /api/v1/player/minecraft", "GET /api/v1/game/cindral-pack/current",
                                      "GET /api/v1/game/server", "POST /api/v1/player/minecraft"}));
  for (const auto& request : core_->log()) {
    if (request.path != "/api/v1/player/minecraft") {
      EXPECT_EQ(request.header("Authorization"), std::nullopt) << request.path;
    }
    EXPECT_EQ(request.header("User-Agent"), std::nullopt) << request.path;
  }
  const fs::path game = root_ / "cindral/game";
  const std::string channel = unhex(launch_record(game)["stdin"]);
  EXPECT_NE(channel.find(own_address), std::string::npos) << "the configured game-server address";
  EXPECT_EQ(TempTree::read(root_ / "cindral/ready"), "1.0.4");
  EXPECT_EQ(TempTree::read(game / "options.txt"), "onboardAccessibility:false\n");
  EXPECT_TRUE(fs::exists(game / "config/wover/client.json"));
  EXPECT_EQ(ended_session().phase, "completed");
  expect_released("after the game ended");
}

TEST_F(PlayTest, TheOwnServersAddressSavesTheSecondServerCheck) {
  serve_own_server();
  const auto session = play({token, false, true, "poltaru"});
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(core_paths(),
            (std::vector<std::string>{"GET /api/v1/wendrel/servers/poltaru/launch", "GET /api/v1/game/release",
                                      "GET /api/v1/game/server", "POST /api/v1/player/minecraft",
                                      "GET /api/v1/game/cindral-pack/current", "POST /api/v1/player/minecraft"}));
  const std::string channel = unhex(launch_record(root_ / "cindral/game")["stdin"]);
  EXPECT_NE(channel.find("own.poltaru.test:25577"), std::string::npos);
  EXPECT_EQ(ended_session().phase, "completed");
}

TEST_F(PlayTest, RoadsWithoutAGame) {
  serve_own_server();
  struct Case {
    const char* name;
    PlayRequest request;
    std::string text;
    std::vector<std::string> paths;
  };
  const std::vector<Case> cases = {
      {"own server without a flag",
       {token, false, false, "poltaru"},
       "Poltaru runtime is unavailable",
       {"GET /api/v1/wendrel/servers/poltaru/launch"}},
      {"no server and no flag", {token, false, false, std::nullopt}, "Kontrola je zatím určena pro macOS ARM64", {}},
      {"malformed slug", {token, true, false, "Bad"}, "Invalid server selection", {}},
      {"installed profile missing",
       {token, true, false, std::nullopt},
       "Install the POLTARU 26.3 mod pack in ~/.minecraft/poltaru-26.3.",
       {"GET /api/v1/game/release"}},
  };
  for (const auto& c : cases) {
    core_->clear_log();
    const auto session = play(c.request);
    EXPECT_EQ(session ? std::string("started") : session.error(), c.text) << c.name;
    EXPECT_EQ(core_paths(), c.paths) << c.name;
    expect_released(c.name);
  }
}

TEST_F(PlayTest, APendingModsTransactionIsSettledOnTheTestRoad) {
  // A swap interrupted after the old folder left: the new one is still in "ready".
  TempTree::write_at(root_ / "game/.poltaru-modpack-transaction/ready/new.jar", "new");
  const auto session = play({token, false, false, std::nullopt});
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error(), "Kontrola je zatím určena pro macOS ARM64");
  EXPECT_FALSE(fs::exists(root_ / "game/.poltaru-modpack-transaction"));
}

TEST_F(PlayTest, ReleaseGate) {
  struct Case {
    const char* name;
    bool managed;
    int status;
    std::string body;
    std::string text;
  };
  const auto without = [](const char* pointer) {
    auto document = release_document();
    document.erase(ordered_json::json_pointer(pointer).back());
    return document.dump();
  };
  auto installed_wrong_type = release_document();
  installed_wrong_type["installedProfile"]["fabricVersion"] = 20;
  auto managed_off = release_document();
  managed_off["managedCindral"] = false;
  auto launch_off = release_document();
  launch_off["launchEnabled"] = "true";
  auto other_version = release_document();
  other_version["installedProfile"]["minecraftVersion"] = "26.2";
  const std::string refused = "Spuštění profilu POLTARU 26.3 není v Core API povolené.";
  const std::string unverifiable = "Herní vydání nelze ověřit.";
  const std::string profile_missing = "Install the POLTARU 26.3 mod pack in ~/.minecraft/poltaru-26.3.";
  const std::vector<Case> cases = {
      {"managed: flag missing", true, 200, without("/managedCindral"), refused},
      {"managed: flag false", true, 200, managed_off.dump(), refused},
      {"managed: launch as a string", true, 200, launch_off.dump(), refused},
      {"managed: other Minecraft", true, 200, other_version.dump(), refused},
      {"managed: Fabric as a number", true, 200, installed_wrong_type.dump(), refused},
      {"managed: server error", true, 503, release_document().dump(), unverifiable},
      {"managed: not found", true, 404, release_document().dump(), unverifiable},
      {"managed: not JSON", true, 200, "<html>", unverifiable},
      {"managed: a repeated key", true, 200, R"({"launchEnabled":true,"launchEnabled":true})", unverifiable},
      {"installed: the managed flag is not looked at", false, 200, managed_off.dump(), profile_missing},
      {"installed: launch missing", false, 200, without("/launchEnabled"), refused},
      {"installed: not an object", false, 200, "[true]", refused},
  };
  for (const auto& c : cases) {
    serve_json("/api/v1/game/release", c.body, c.status);
    core_->clear_log();
    const auto session = play({token, !c.managed, c.managed, std::nullopt});
    EXPECT_EQ(session ? std::string("started") : session.error(), c.text) << c.name;
    EXPECT_EQ(core_paths(), std::vector<std::string>{"GET /api/v1/game/release"}) << c.name;
    expect_released(c.name);
  }
}

TEST_F(PlayTest, TheFlagAndTheLockFileGuardThePlay) {
  ASSERT_TRUE(routines::try_take_runtime_busy());
  const auto busy = play({token, false, true, std::nullopt});
  EXPECT_EQ(routines::runtime_busy_flag().load(), 1u) << "the holder keeps it";
  routines::release_runtime_busy();
  EXPECT_EQ(busy ? std::string("started") : busy.error(), "Instalace, kontrola nebo herní relace již probíhá");

  auto other_copy = routines::acquire_runtime_lock(root_);
  ASSERT_TRUE(other_copy) << other_copy.error();
  const auto locked = play({token, false, true, std::nullopt});
  EXPECT_EQ(locked ? std::string("started") : locked.error(), "Herní prostředí právě používá jiný proces");
  EXPECT_EQ(routines::runtime_busy_flag().load(), 0u);
  EXPECT_TRUE(core_->log().empty());
}

TEST_F(PlayTest, AFailureAfterThePreparationGivesEverythingBack) {
  // The gate's request succeeds, the one for the credentials in use is refused.
  core_->route("/api/v1/player/minecraft",
               vesk::testing::fail_first(0, {}, [calls = std::make_shared<int>(0)](const ServerRequest&) {
                 return ++*calls == 1 ? ServerResponse::text(200, credentials_json()) : ServerResponse::text(403, "{}");
               }));
  serve_signed_server("wendrel-1");
  const auto session = play({token, false, false, "wendrel-1"});
  EXPECT_EQ(session ? std::string("started") : session.error(), "Herní přístup je pozastaven.");
  expect_released("after the refused credentials");
  EXPECT_FALSE(fs::exists(root_ / "instances/wendrel-1/game/fake-java-record.json")) << "no game was started";
  EXPECT_TRUE(fs::exists(root_ / "instances/wendrel-1/game/mods/sodium.jar")) << "the prepared instance stays";
}

TEST_F(PlayTest, ASecondPlayWaitsForTheRunningGame) {
  serve_signed_server("wendrel-1");
  TempTree::write_at(root_ / "instances/wendrel-1/game/fake-java-wait", "");
  const auto first = play({token, false, false, "wendrel-1"});
  ASSERT_TRUE(first) << first.error();
  const auto second = play({token, false, false, "wendrel-1"});
  EXPECT_EQ(second ? std::string("started") : second.error(), "Instalace, kontrola nebo herní relace již probíhá");

  // The player stops it; the flag and the lock file come back with the end of the session.
  (void)launch_record(root_ / "instances/wendrel-1/game");
  const auto stopped = stop_game_session(*options_.store);
  ASSERT_TRUE(stopped) << stopped.error();
  EXPECT_EQ(stopped->phase, "stopped");
  expect_released("after the stop");
  const auto third = play({token, false, false, "wendrel-1"});
  ASSERT_TRUE(third) << third.error();
  EXPECT_EQ(third->revision, stopped->revision + 1);
  ASSERT_TRUE(stop_game_session(*options_.store));
}

TEST_F(PlayTest, AMonitorThatCannotStartStopsTheNewSession) {
  options_.store = GameSessionStore::make(
      SessionOptions{.window_closer = std::make_shared<TerminatingCloser>(),
                     .start_thread = [](std::function<void()>) -> std::expected<void, std::string> {
                       return std::unexpected(std::string("Resource temporarily unavailable (os error 11)"));
                     }});
  serve_signed_server("wendrel-1");
  TempTree::write_at(root_ / "instances/wendrel-1/game/fake-java-wait", "");
  const auto session = play({token, false, false, "wendrel-1"});
  EXPECT_EQ(session ? std::string("started") : session.error(), "Resource temporarily unavailable (os error 11)");
  // The session had begun and was stopped at once; stopping it gave the flag and the lock back.
  const auto status = runtime_session_status(*options_.store);
  ASSERT_TRUE(status) << status.error();
  EXPECT_EQ(status->phase, "stopped");
  EXPECT_TRUE(status->game);
  expect_released("after the stopped session");
}

// The profile installed with the official launcher, on a machine built from the same world.
TEST_F(PlayTest, InstalledProfileRoadAsksForTheSessionOnceAndTheServerOnce) {
  const fs::path base = tree_.root() / "base/.minecraft";
  ASSERT_TRUE(install::install_minecraft_fabric(world().client(), base, true, world().sources()));
  vesk::testing::InstalledMachine machine(base, world().sources().pins);
  machine.write_java_script("exec '" + std::string(VESK_FAKE_JAVA) + "' \"$@\"\n");
  options_.installed_profile = machine.settings();
  auto release = release_document();
  release.erase("managedCindral");
  serve_json("/api/v1/game/release", release.dump());

  const auto session = play({token, true, false, std::nullopt});
  ASSERT_TRUE(session) << session.error();
  EXPECT_EQ(core_paths(), (std::vector<std::string>{"GET /api/v1/game/release", "GET /api/v1/game/server",
                                                    "POST /api/v1/player/minecraft"}));
  const fs::path game = machine.minecraft() / "poltaru-26.3";
  EXPECT_NE(unhex(launch_record(game)["stdin"]).find(own_address), std::string::npos);
  EXPECT_EQ(ended_session().phase, "completed");
  expect_released("after the game ended");

  // With the own server's address there is no game-server check at all.
  serve_own_server();
  fs::remove(game / "fake-java-record.json");
  core_->clear_log();
  const auto own = play({token, true, false, "poltaru"});
  ASSERT_TRUE(own) << own.error();
  EXPECT_EQ(core_paths(), (std::vector<std::string>{"GET /api/v1/wendrel/servers/poltaru/launch",
                                                    "GET /api/v1/game/release", "POST /api/v1/player/minecraft"}));
  EXPECT_NE(unhex(launch_record(game)["stdin"]).find("own.poltaru.test:25577"), std::string::npos);
  EXPECT_EQ(ended_session().phase, "completed");
}

// The whole road on this machine: the Linux Java runtime, game and natives installed from the
// fixture world, the plan, and a real JVM that runs the bootstrap and a stand-in game (the
// loader jar of the world) until the player stops it. The installed Java home's "release"
// says 25; its java is a script that runs one of this machine's JVMs.
class RealJavaPlayTest : public PlayTest {
 protected:
  RealJavaPlayTest() : PlayTest(scale_with_stub_jar()) {}

  static install::testing::UniverseScale scale_with_stub_jar() {
    auto scale = install::testing::UniverseScale::without_assets();
#ifdef VESK_GAME_STUB_JAR
    scale.loader_jar = TempTree::read(VESK_GAME_STUB_JAR);
#endif
    return scale;
  }

  // Install, plan, start with the installed home's java running `script`, see the game
  // running, stop it.
  void play_the_road(const std::string& script, const fs::path& java_home) {
    options_.installation.sources.java_index_segment = add_java_runtime(script);
    ASSERT_EQ(options_.installation.sources.game_platform.rules_os_name, "linux");
    const fs::path game = root_ / "cindral/game";
    TempTree::write_at(game / "stub-stay", "");

    const auto session = play({token, false, true, std::nullopt});
    ASSERT_TRUE(session) << session.error();
    EXPECT_EQ(session->phase, "running");
    EXPECT_TRUE(session->game);
    ASSERT_TRUE(session->log_path);

    // What this Linux build installed: the "linux" runtime and the Linux natives only.
    const fs::path lwjgl = game / "libraries/org/lwjgl/lwjgl/3.3.3";
    EXPECT_TRUE(fs::is_regular_file(lwjgl / "lwjgl-3.3.3-natives-linux.jar"));
    EXPECT_FALSE(fs::exists(lwjgl / "lwjgl-3.3.3-natives-windows.jar"));
    EXPECT_FALSE(fs::exists(lwjgl / "lwjgl-3.3.3-natives-linux-arm64.jar"));

    // The stand-in game got the channel's arguments through the bootstrap, the token masked.
    const fs::path log = *session->log_path;
    ASSERT_TRUE(vesk::testing::wait_until([&] { return TempTree::read(log).find(own_address) != std::string::npos; },
                                          std::chrono::seconds(30)))
        << TempTree::read(log);
    const std::string text = TempTree::read(log);
    EXPECT_TRUE(text.starts_with("main=fabric count=")) << text;
    EXPECT_NE(text.find("arg=--accessToken\narg=[redacted]\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(game_token), std::string::npos) << text;

    const auto running = runtime_session_status(*options_.store);
    ASSERT_TRUE(running) << running.error();
    EXPECT_EQ(running->phase, "running");
    EXPECT_EQ(routines::runtime_busy_flag().load(), 1u);
    ASSERT_TRUE(running->pid);
    const fs::path jvm = fs::read_symlink("/proc/" + std::to_string(*running->pid) + "/exe");
    EXPECT_EQ(jvm, fs::canonical(java_home / "bin/java")) << "the game runs on that JVM";

    const auto stopped = stop_game_session(*options_.store);
    ASSERT_TRUE(stopped) << stopped.error();
    EXPECT_EQ(ended_session().phase, "stopped");
    expect_released("after the stop");
  }
};

// Debian's Java 17 cannot load the carried bootstrap class (class-file version 65): the home's
// script puts the same bootstrap, built from its source for Java 17, first on the classpath.
TEST_F(RealJavaPlayTest, OnDebiansJava17) {
#if !defined(VESK_GAME_STUB_JAR) || !defined(VESK_BOOTSTRAP_17_CLASSES)
  GTEST_SKIP() << "no javac and jar at build time for the stand-in game";
#else
  const auto java17 = vesk::testing::machine_java_home(17);
  if (!java17) GTEST_SKIP() << "no Java 17 on this machine";
  play_the_road(
      "take=0\n"
      "for arg in \"$@\"; do\n"
      "  shift\n"
      "  if [ \"$take\" = 1 ]; then arg='" VESK_BOOTSTRAP_17_CLASSES
      ":'\"$arg\"; take=0; fi\n"
      "  [ \"$arg\" = -cp ] && take=1\n"
      "  set -- \"$@\" \"$arg\"\n"
      "done\n"
      "exec '" +
          (*java17 / "bin/java").string() + "' \"$@\"\n",
      *java17);
#endif
}

// A Java 25 runs the launcher's own bootstrap class.
TEST_F(RealJavaPlayTest, OnJava25WithTheCarriedBootstrap) {
#ifndef VESK_GAME_STUB_JAR
  GTEST_SKIP() << "no javac and jar at build time for the stand-in game";
#else
  const auto java25 = vesk::testing::machine_java_home(25);
  if (!java25) GTEST_SKIP() << "no Java 25 on this machine";
  play_the_road("exec '" + (*java25 / "bin/java").string() + "' \"$@\"\n", *java25);
#endif
}

}  // namespace
}  // namespace vesk::runtime
