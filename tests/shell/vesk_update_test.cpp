// The self-update against a loopback manifest and download server over TLS, with keys and
// signatures made by the minisign tool at test time and a fake installer that leaves a
// marker when it runs.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/base64.hpp"
#include "platform/process.hpp"
#include "routines/runtime_busy.hpp"
#include "routines/runtime_lock.hpp"
#include "shell/app_run.hpp"
#include "shell/vesk_update.hpp"
#include "support/tls_server.hpp"
#include "support/tls_test_transport.hpp"
#include "vesk/updater.hpp"

namespace vesk::shell {
namespace {

namespace fs = std::filesystem;
using testing::ServerRequest;
using testing::ServerResponse;

constexpr const char* update_host = "updates.poltaru.test";
constexpr const char* manifest_path = "/wendrel/downloads/vesk-update.json";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a tool to completion; its exit code (-1 when it could not start).
int run_tool(const std::string& program, std::vector<std::string> args, const fs::path& cwd) {
  platform::ProcessSpec process_spec;
  process_spec.program = program;
  process_spec.args = std::move(args);
  process_spec.env = {"PATH=/usr/bin:/bin", "HOME=" + cwd.string()};
  process_spec.working_dir = cwd;
  process_spec.stderr_mode = platform::StreamMode::inherit;
  auto process = platform::start_process(process_spec);
  if (!process) return -1;
  auto exit = (*process)->wait();
  return exit && exit->code ? *exit->code : -1;
}

struct KeyPair {
  fs::path public_file;
  fs::path secret_file;
  std::string pubkey_base64() const { return base64_encode(read_text(public_file)); }
};

class UpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vesk-update-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "tmp");
    fs::create_directories(root_ / "data");
    ca_ = std::make_unique<testing::TestCa>(*testing::TestCa::create({update_host, "github.com"}));
    auto server = testing::TlsServer::start({.ca = ca_.get()});
    ASSERT_TRUE(server) << server.error();
    server_ = std::move(*server);
    key_ = make_key("main");
    other_key_ = make_key("other");
    marker_ = root_ / "installer-ran";
    installer_ = "#!/bin/sh\necho \"$0\" > '" + marker_.string() + "'\n";
    serve_installer(installer_);
    ASSERT_FALSE(routines::runtime_busy_flag().load());
  }

  void TearDown() override {
    if (routines::runtime_busy_flag().load() && owns_flag_) routines::release_runtime_busy();
    server_.reset();
    // A started installer may still be writing its marker.
    std::error_code error;
    for (int i = 0; i < 50 && fs::remove_all(root_, error) == static_cast<std::uintmax_t>(-1); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  KeyPair make_key(const std::string& name) {
    KeyPair pair{root_ / (name + ".pub"), root_ / (name + ".key")};
    EXPECT_EQ(run_tool("/usr/bin/minisign",
                       {"-G", "-W", "-p", pair.public_file.string(), "-s", pair.secret_file.string()}, root_),
              0);
    return pair;
  }

  // The signature file text for the bytes, signed by `key` with this trusted comment.
  std::string sign(const std::string& bytes, const KeyPair& key, const std::string& trusted_comment, bool legacy) {
    const fs::path file = root_ / "to-sign.bin";
    std::ofstream(file, std::ios::binary) << bytes;
    std::vector<std::string> args = {
        "-S", "-s",           key.secret_file.string(), "-m", file.string(), "-x", (root_ / "to-sign.minisig").string(),
        "-t", trusted_comment};
    if (legacy) args.push_back("-l");
    EXPECT_EQ(run_tool("/usr/bin/minisign", args, root_), 0);
    return read_text(root_ / "to-sign.minisig");
  }

  static std::string comment_for(const std::string& version) {
    return "timestamp:1767000000\tfile:PoltaruVesk-installer\tversion:" + version;
  }

  void serve_installer(const std::string& body) {
    server_->route("/files/installer", [body](const ServerRequest&) {
      return ServerResponse::text(200, body, "application/octet-stream");
    });
  }

  void serve_manifest(const std::string& version, const std::string& signature_text) {
    nlohmann::json manifest = {
        {"version", version},
        {"notes", "fixes"},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms",
         {{std::string(update_platform_key()),
           {{"url", std::string("https://") + update_host + "/files/installer"},
            {"signature", base64_encode(signature_text)}}},
          {"windows-x86_64", {{"url", "https://github.com/x.exe"}, {"signature", "AAAA"}}}}},
    };
    std::string text = manifest.dump();
    server_->route(manifest_path, [text](const ServerRequest&) { return ServerResponse::text(200, text); });
  }

  void install_environment(const KeyPair& key, bool require_signed_version = true) {
    UpdaterEnvironment environment;
    environment.settings.endpoints = {std::string("https://") + update_host + manifest_path};
    environment.settings.pubkey = key.pubkey_base64();
    environment.settings.require_signed_version = require_signed_version;
    environment.current_version = "0.1.60";
    environment.request_timeout = std::chrono::milliseconds(5000);
    environment.test_transport = testing::TestTransportMaker::make({update_host, "github.com"}, server_->port(),
                                                                   ca_.get());
    environment.temp_root = root_ / "tmp";
    environment.exit_process = [this] { exited_ = true; };
    set_updater_environment(std::move(environment));
  }

  webshell::AppHandle app() const { return webshell::AppHandle{"net.poltaru.vesk.windows", root_ / "data", {}}; }
  fs::path runtime_root() const { return root_ / "data" / "poltaru-runtime"; }

  bool marker_appears() const {
    for (int i = 0; i < 100; ++i) {
      if (fs::exists(marker_) && !read_text(marker_).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // Neither the flag nor the lock is held once the command answered.
  void expect_runtime_free() {
    EXPECT_FALSE(routines::runtime_busy_flag().load());
    auto lock = routines::acquire_runtime_lock(runtime_root());
    EXPECT_TRUE(lock) << lock.error();
  }

  std::size_t requests_for(const std::string& path) const {
    std::size_t count = 0;
    for (const ServerRequest& request : server_->log()) count += request.path == path;
    return count;
  }

  fs::path root_;
  std::unique_ptr<testing::TestCa> ca_;
  std::unique_ptr<testing::TlsServer> server_;
  KeyPair key_;
  KeyPair other_key_;
  fs::path marker_;
  std::string installer_;
  bool exited_ = false;
  bool owns_flag_ = false;
};

TEST_F(UpdateTest, CheckAnswersTheOfferedVersionOnlyWhenItIsNewer) {
  install_environment(key_);
  struct Case {
    const char* offered;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"0.1.61", "0.1.61"},     {"0.2.0", "0.2.0"},       {"1.0.0-beta.1", "1.0.0-beta.1"},
      {"0.1.60", std::nullopt}, {"0.1.59", std::nullopt}, {"0.1.60-rc.1", std::nullopt},
  };
  for (const Case& c : cases) {
    serve_manifest(c.offered, sign(installer_, key_, comment_for(c.offered), false));
    auto answer = check_vesk_update(app());
    ASSERT_TRUE(answer) << c.offered << ": " << answer.error();
    EXPECT_EQ(*answer, c.answer) << c.offered;
  }
  auto request = server_->log().back();
  EXPECT_EQ(request.header("Accept"), "application/json");
}

TEST_F(UpdateTest, CheckFailsWithTheUpdatersText) {
  install_environment(key_);
  server_->route(manifest_path, [](const ServerRequest&) { return ServerResponse::text(200, R"({"version":"x"})"); });
  auto bad_version = check_vesk_update(app());
  ASSERT_FALSE(bad_version);
  EXPECT_EQ(bad_version.error(), "the update manifest's version is not a semantic version: x");
  server_->route(manifest_path, [](const ServerRequest&) {
    return ServerResponse::text(
        200, R"({"version":"0.1.61","platforms":{"windows-x86_64":{"url":"https://a/","signature":"x"}}})");
  });
  auto no_platform = check_vesk_update(app());
  ASSERT_FALSE(no_platform);
  EXPECT_EQ(no_platform.error(), "the platform `linux-x86_64` was not found in the response `platforms` object");
  server_->route(manifest_path, [](const ServerRequest&) {
    return ServerResponse::text(200, R"({"version":"0.1.61","version":"9.9.9"})");
  });
  auto repeated = check_vesk_update(app());
  ASSERT_FALSE(repeated);
  EXPECT_TRUE(repeated.error().starts_with("the update manifest is not valid JSON: ")) << repeated.error();
  server_->route(manifest_path, [](const ServerRequest&) { return ServerResponse::text(500, "{}"); });
  auto failed = check_vesk_update(app());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Could not fetch a valid release JSON from the remote (500 Internal Server Error)");
}

TEST_F(UpdateTest, InstallVerifiesThenStartsTheInstallerFromAPrivateFolder) {
  for (bool legacy : {true, false}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "prehashed signature");
    fs::remove(marker_);
    exited_ = false;
    install_environment(key_);
    serve_manifest("0.1.61", sign(installer_, key_, comment_for("0.1.61"), legacy));
    auto installed = install_vesk_update(app(), "0.1.61");
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_TRUE(exited_) << "the application ends after starting the installer";
    ASSERT_TRUE(marker_appears());
    fs::path started = fs::path(read_text(marker_).substr(0, read_text(marker_).find('\n')));
    EXPECT_EQ(started.filename(), "PoltaruVesk-0.1.61-installer");
    EXPECT_EQ(started.parent_path().parent_path(), root_ / "tmp");
    struct stat folder {};
    ASSERT_EQ(::stat(started.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(read_text(started), installer_);
    expect_runtime_free();
    auto download = server_->log().back();
    EXPECT_EQ(download.path, "/files/installer");
    EXPECT_EQ(download.header("Accept"), "application/octet-stream");
  }
}

TEST_F(UpdateTest, ClosingTheWindowDuringTheDownloadRemovesItsFolder) {
  install_environment(key_);
  serve_manifest("0.1.61", sign(installer_, key_, comment_for("0.1.61"), false));
  server_->route("/files/installer", [this](const ServerRequest&) {
    ServerResponse response = ServerResponse::text(200, installer_, "application/octet-stream");
    response.stall_after_bytes = 8;
    response.stall_for = std::chrono::milliseconds(1500);
    response.write_piece = 8;
    return response;
  });
  std::expected<void, std::string> installed;
  std::thread download([&] { installed = install_vesk_update(app(), "0.1.61"); });
  // Wait for the first bytes in the private folder's download.part.
  fs::path partial;
  for (int i = 0; i < 200 && partial.empty(); ++i) {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(root_ / "tmp", ignored))
      if (fs::file_size(entry.path() / "download.part", ignored) > 0) partial = entry.path() / "download.part";
    if (partial.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(partial.empty()) << "the download never started";
  // The exit step the window's closing runs before the process ends.
  on_run_event(app(), webshell::RunEvent{webshell::RunEventKind::exit, {}, 0});
  EXPECT_FALSE(fs::exists(partial.parent_path())) << partial;
  download.join();
  EXPECT_FALSE(installed.has_value()) << "an update whose folder is gone is never started";
  EXPECT_FALSE(exited_);
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(UpdateTest, RefusedUpdatesAreNeverStarted) {
  const std::string missing_version_text =
      "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
      "Re-sign and re-publish this release, or disable `requireSignedVersion`.";
  const std::string wrong_version_text =
      "The update was signed for version 0.1.62 but the update endpoint announced version 0.1.61. The endpoint "
      "response may have been tampered with to force installing a different release.";
  struct Case {
    const char* name;
    std::function<std::string()> signature;  // the signature file text the manifest carries
    std::string served;                      // the file the server hands out
    std::string error;                       // empty: only checked to be refused
  };
  auto tampered_comment = [this] {
    std::string text = sign(installer_, key_, comment_for("0.1.61"), false);
    auto at = text.find("version:0.1.61");
    return text.replace(at, 14, "version:0.1.99");
  };
  const Case cases[] = {
      {"tampered file", [&] { return sign(installer_, key_, comment_for("0.1.61"), false); }, installer_ + "rm -rf /\n",
       "Invalid signature"},
      {"tampered file, legacy", [&] { return sign(installer_, key_, comment_for("0.1.61"), true); }, installer_ + "#\n",
       "Invalid signature"},
      {"wrong key id", [&] { return sign(installer_, other_key_, comment_for("0.1.61"), false); }, installer_, ""},
      {"tampered trusted comment", tampered_comment, installer_, "Invalid trusted comment signature"},
      {"no signed version", [&] { return sign(installer_, key_, "timestamp:1767000000\tfile:x", false); }, installer_,
       missing_version_text},
      {"other signed version", [&] { return sign(installer_, key_, comment_for("0.1.62"), false); }, installer_,
       wrong_version_text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(marker_);
    exited_ = false;
    install_environment(key_);
    serve_manifest("0.1.61", c.signature());
    serve_installer(c.served);
    auto installed = install_vesk_update(app(), "0.1.61");
    ASSERT_FALSE(installed);
    if (c.error.empty()) {
      EXPECT_TRUE(installed.error().starts_with("The signature was made with another key")) << installed.error();
    } else {
      EXPECT_EQ(installed.error(), c.error);
    }
    EXPECT_FALSE(exited_);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(marker_));
    EXPECT_TRUE(fs::is_empty(root_ / "tmp")) << "nothing of a refused update is left behind";
    expect_runtime_free();
  }
}

TEST_F(UpdateTest, WithoutRequireSignedVersionAnUnversionedSignatureIsAccepted) {
  install_environment(key_, false);
  serve_manifest("0.1.61", sign(installer_, key_, "timestamp:1767000000", false));
  auto installed = install_vesk_update(app(), "0.1.61");
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_TRUE(marker_appears());
}

TEST_F(UpdateTest, ADownloadErrorStatusFailsWithItsText) {
  install_environment(key_);
  serve_manifest("0.1.61", sign(installer_, key_, comment_for("0.1.61"), false));
  server_->route("/files/installer", [](const ServerRequest&) { return ServerResponse::text(404, "gone"); });
  auto installed = install_vesk_update(app(), "0.1.61");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "Download request failed with status: 404 Not Found");
  EXPECT_FALSE(exited_);
  expect_runtime_free();
}

TEST_F(UpdateTest, BusyRuntimeRefusesWithoutTouchingLockOrNetwork) {
  install_environment(key_);
  serve_manifest("0.1.61", sign(installer_, key_, comment_for("0.1.61"), false));
  ASSERT_TRUE(routines::try_take_runtime_busy());
  owns_flag_ = true;
  server_->clear_log();
  auto installed = install_vesk_update(app(), "0.1.61");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "runtime_busy");
  EXPECT_TRUE(routines::runtime_busy_flag().load()) << "the other operation keeps its flag";
  EXPECT_EQ(server_->request_count(), 0u);
  EXPECT_FALSE(fs::exists(runtime_root() / ".runtime.lock"));
  routines::release_runtime_busy();
  owns_flag_ = false;
}

TEST_F(UpdateTest, ALockHeldByAnotherProcessRefusesAndFreesTheFlag) {
  install_environment(key_);
  serve_manifest("0.1.61", sign(installer_, key_, comment_for("0.1.61"), false));
  fs::create_directories(runtime_root());
  platform::ProcessSpec holder;
  holder.program = "/usr/bin/flock";
  holder.args = {"-x", (runtime_root() / ".runtime.lock").string(), "/bin/sleep", "30"};
  auto process = platform::start_process(holder);
  ASSERT_TRUE(process) << process.error();
  bool locked = false;
  for (int i = 0; i < 100 && !locked; ++i) {
    auto probe = routines::acquire_runtime_lock(runtime_root());
    locked = !probe;
    if (!locked) {
      probe->release();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_TRUE(locked);
  auto installed = install_vesk_update(app(), "0.1.61");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), "Herní prostředí právě používá jiný proces");
  EXPECT_FALSE(routines::runtime_busy_flag().load());
  EXPECT_EQ(requests_for(manifest_path), 0u);
  auto next = routines::RuntimeGuard::try_take();
  EXPECT_TRUE(next.has_value()) << "a following runtime command is not refused as busy";
  (void)(*process)->kill();
  (void)(*process)->wait();
}

TEST_F(UpdateTest, AMovedOfferAnswersUpdateChanged) {
  install_environment(key_);
  struct Case {
    const char* offered;
    const char* expected;
  };
  const Case cases[] = {{"0.1.62", "0.1.61"}, {"0.1.60", "0.1.60"}, {"0.1.61", "0.1.61 "}, {"0.1.61", "v0.1.61"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.offered) + " offered, " + c.expected + " expected");
    serve_manifest(c.offered, sign(installer_, key_, comment_for(c.offered), false));
    auto installed = install_vesk_update(app(), c.expected);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "update_changed");
    EXPECT_EQ(requests_for("/files/installer"), 0u);
    expect_runtime_free();
  }
  serve_manifest("0.1.62", sign(installer_, key_, comment_for("0.1.62"), false));
  auto check = check_vesk_update(app());
  ASSERT_TRUE(check) << check.error();
  EXPECT_EQ(*check, "0.1.62");
}

TEST_F(UpdateTest, TheDispatcherEntriesDecodeTheirArgumentsAndAnswer) {
  install_environment(key_);
  serve_manifest("0.1.61", sign(installer_, key_, comment_for("0.1.61"), false));
  std::vector<CommandEntry> entries = update_commands();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "check_vesk_update");
  EXPECT_EQ(entries[1].name, "install_vesk_update");
  webshell::AppHandle handle = app();
  auto run = [&](const CommandEntry& entry, nlohmann::json args) {
    std::variant<nlohmann::json, webshell::Bytes> payload = std::move(args);
    return entry.body(CommandCall{entry.name, &payload, &handle});
  };
  auto offered = run(entries[0], nlohmann::json::object());
  ASSERT_TRUE(offered) << offered.error();
  EXPECT_EQ(*offered, "0.1.61");
  auto missing = run(entries[1], nlohmann::json::object());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "invalid args `expectedVersion` for command `install_vesk_update`: command install_vesk_update missing "
            "required key expectedVersion");
  auto changed = run(entries[1], {{"expectedVersion", "0.1.62"}});
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error(), "update_changed");
  auto installed = run(entries[1], {{"expectedVersion", "0.1.61"}});
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(*installed, nullptr);
  EXPECT_TRUE(exited_);
  EXPECT_TRUE(marker_appears());
}

TEST(UpdaterSettings, TheConfiguredSettingsAreUsable) {
  webshell::AppContext context = build_app_context(webshell::AssetTable(
      std::span<const webshell::EmbeddedAsset>(std::array{webshell::EmbeddedAsset{"/index.html", {}}})));
  auto settings = updater_settings_from_json(context.config.plugin_settings.at("updater"));
  ASSERT_TRUE(settings) << settings.error();
  ASSERT_EQ(settings->endpoints.size(), 1u);
  EXPECT_TRUE(settings->endpoints[0].starts_with("https://"));
  EXPECT_TRUE(settings->endpoints[0].ends_with("/wendrel/downloads/vesk-update.json"));
  EXPECT_TRUE(settings->require_signed_version);
  EXPECT_EQ(settings->pubkey.size(), 152u);
  std::string key_file = std::string(reinterpret_cast<const char*>(base64_decode(settings->pubkey)->data()), 114);
  EXPECT_TRUE(key_file.starts_with("untrusted comment: minisign public key "));
  EXPECT_EQ(context.config.identifier, "net.poltaru.vesk.windows");
  EXPECT_EQ(context.config.version, "0.1.60");
}

TEST(UpdaterSettings, RefusesUnusableSettings) {
  const std::string key(config::updater_pubkey);
  struct Case {
    const char* name;
    nlohmann::json section;
  };
  const Case cases[] = {
      {"none", nullptr},
      {"no endpoint", {{"endpoints", nlohmann::json::array()}, {"pubkey", key}}},
      {"http endpoint", {{"endpoints", {"http://a.cz/x.json"}}, {"pubkey", key}}},
      {"bad key", {{"endpoints", {"https://a.cz/x.json"}}, {"pubkey", "AAAA"}}},
  };
  for (const Case& c : cases) EXPECT_FALSE(updater_settings_from_json(c.section)) << c.name;
}

}  // namespace
}  // namespace vesk::shell
