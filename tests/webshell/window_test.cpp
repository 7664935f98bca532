// The real window under a private Xvfb, driven through WebKitWebDriver: size and minimum,
// the embedded index page, bridge round-trips, a screenshot, serving, navigation rules,
// kept site data and the ways the process ends.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "common/base64.hpp"
#include "support/proc_file.hpp"
#include "window_driver.hpp"

namespace vesk::testing {
namespace {

namespace fs = std::filesystem;

constexpr auto page_timeout = std::chrono::seconds(30);

fs::path make_home() {
  char pattern[] = "/tmp/vesk-window-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made ? fs::path(made) : fs::path();
}

fs::path app_data(const fs::path& home) { return home / "data" / "net.poltaru.vesk.windows"; }

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = make_home();
    ASSERT_FALSE(home_.empty());
    fs::create_directories(app_data(home_) / "backgrounds");
    std::ofstream(app_data(home_) / "backgrounds" / "seed.bin", std::ios::binary) << std::string("\x09\x08\x07", 3);
    std::ofstream(app_data(home_) / "secret.txt") << "not for the page";
    auto display = XvfbDisplay::start();
    ASSERT_TRUE(display) << display.error();
    display_ = std::move(*display);
    env_ = window_test_env(display_->name(), home_);
    env_.push_back("VESK_FIXTURE_PID_FILE=" + (home_ / "app.pid").string());
    auto driver = WebDriver::start(env_);
    ASSERT_TRUE(driver) << driver.error();
    driver_ = std::move(*driver);
  }

  void TearDown() override {
    driver_.reset();
    display_.reset();
    std::error_code ignored;
    if (!home_.empty()) fs::remove_all(home_, ignored);
  }

  std::unique_ptr<WebDriverSession> open_app() {
    auto session = driver_->open(VESK_FIXTURE_APP, {"--automation"});
    EXPECT_TRUE(session) << session.error();
    if (!session) return nullptr;
    auto done = (*session)->wait_for("return document.body && document.body.dataset.done === '1'", page_timeout);
    EXPECT_TRUE(done) << done.error();
    return std::move(*session);
  }

  nlohmann::json page_results(WebDriverSession& session) {
    auto text = session.execute("return document.getElementById('results').textContent");
    EXPECT_TRUE(text) << text.error();
    if (!text || !text->is_string()) return nullptr;
    return nlohmann::json::parse(text->get<std::string>(), nullptr, false);
  }

  std::uint32_t app_pid() {
    std::ifstream in(home_ / "app.pid");
    std::uint32_t pid = 0;
    in >> pid;
    return pid;
  }

  fs::path home_;
  std::unique_ptr<XvfbDisplay> display_;
  std::vector<std::string> env_;
  std::unique_ptr<WebDriver> driver_;
};

TEST_F(WindowTest, OpensTheEmbeddedIndexAtItsSizeAndKeepsItsMinimum) {
  auto session = open_app();
  ASSERT_TRUE(session);
  auto url = session->command("GET", "/url");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "vesk://app/index.html");
  auto title = session->command("GET", "/title");
  ASSERT_TRUE(title) << title.error();
  EXPECT_EQ(*title, "Wendrel Vesk");
  auto rect = session->command("GET", "/window/rect");
  ASSERT_TRUE(rect) << rect.error();
  EXPECT_EQ(rect->at("width"), 1280);
  EXPECT_EQ(rect->at("height"), 900);
  auto shrunk = session->command("POST", "/window/rect", {{"width", 500}, {"height", 400}});
  ASSERT_TRUE(shrunk) << shrunk.error();
  EXPECT_EQ(shrunk->at("width"), 780) << shrunk->dump();
  EXPECT_EQ(shrunk->at("height"), 650) << shrunk->dump();
}

TEST_F(WindowTest, TheProgramOpensItsWindowOnItsEmbeddedInterface) {
  auto session = driver_->open(VESK_AUTOMATION_PROGRAM, {"--automation"});
  ASSERT_TRUE(session) << session.error();
  auto rendered = (*session)->wait_for(
      "const root = document.getElementById('root'); return root !== null && root.childElementCount > 0", page_timeout);
  EXPECT_TRUE(rendered) << rendered.error();
  auto url = (*session)->command("GET", "/url");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "vesk://app/index.html");
  auto title = (*session)->command("GET", "/title");
  ASSERT_TRUE(title) << title.error();
  EXPECT_EQ(*title, "Wendrel Vesk");
  auto rect = (*session)->command("GET", "/window/rect");
  ASSERT_TRUE(rect) << rect.error();
  EXPECT_EQ(rect->at("width"), 1280);
  EXPECT_EQ(rect->at("height"), 900);
  auto bridge = (*session)->execute("return typeof window.__VESK__.invoke");
  ASSERT_TRUE(bridge) << bridge.error();
  EXPECT_EQ(*bridge, "function");
}

TEST_F(WindowTest, PageCallsRoundTripThroughTheBridge) {
  auto session = open_app();
  ASSERT_TRUE(session);
  nlohmann::json results = page_results(*session);
  ASSERT_TRUE(results.is_object()) << results.dump();
  EXPECT_EQ(results["bridge"], "object");
  EXPECT_EQ(results["frozen"], true);

  struct Case {
    const char* name;
    bool ok;
    nlohmann::json expected;  // the value, or the rejection text
  };
  const std::string data = (app_data(home_)).string();
  const Case cases[] = {
      {"echo", true, {{"text", "žluťoučký kůň"}, {"value", 42}}},
      {"noArgs", true, nlohmann::json::object()},
      {"fail", false, "Instalace selhala: žádné místo"},
      {"bytes", true, {250, 3, 2, 1, 0}},
      {"later", true, {{"thread", "worker"}}},
      {"dropped", false, "The call was dropped without an answer"},
      {"unknown", false, "Command no_such_command not found"},
      {"acl", false, "Command plugin:fs|write_file not allowed by ACL"},
      {"updaterAcl", false, "Command plugin:updater|check not allowed by ACL"},
      {"mkdir", true, nullptr},
      {"readDir", true, {{{"name", "seed.bin"}, {"isDirectory", false}, {"isFile", true}, {"isSymlink", false}}}},
      {"readFile", true, {9, 8, 7}},
      {"outside", false, "forbidden path: " + data + "/secret.txt"},
      {"dataDir", true, data + "/backgrounds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(results.contains(c.name)) << results.dump();
    const nlohmann::json& got = results[c.name];
    EXPECT_EQ(got["ok"], c.ok) << got.dump();
    if (c.ok) {
      EXPECT_EQ(got["value"], c.expected) << got.dump();
    } else {
      EXPECT_EQ(got["type"], "string") << "a rejection carries the text itself: " << got.dump();
      EXPECT_EQ(got["error"], c.expected) << got.dump();
    }
  }
}

TEST_F(WindowTest, ApplicationCommandsReachTheDispatcherWithoutAGrant) {
  auto session = open_app();
  ASSERT_TRUE(session);
  nlohmann::json results = page_results(*session);
  ASSERT_TRUE(results.contains("dispatcherArgs")) << results.dump();
  const nlohmann::json& refused = results["dispatcherArgs"];
  EXPECT_EQ(refused["ok"], false) << refused.dump();
  EXPECT_EQ(refused["error"],
            "invalid args `token` for command `forget_vesk_session`: command forget_vesk_session missing required "
            "key token")
      << refused.dump();
}

TEST_F(WindowTest, FramesGetNoBridgeAndUnknownSendersAreRefused) {
  auto session = open_app();
  ASSERT_TRUE(session);
  auto frame = session->wait_for("return document.body.dataset.frame", page_timeout);
  ASSERT_TRUE(frame) << frame.error();
  nlohmann::json report = nlohmann::json::parse(frame->get<std::string>());
  EXPECT_EQ(report["bridge"], "undefined") << report.dump();
  EXPECT_EQ(report["direct"]["ok"], false) << report.dump();
  EXPECT_EQ(report["direct"]["error"], "bridge message from an unknown sender") << report.dump();
}

TEST_F(WindowTest, ScreenshotShowsTheRenderedPage) {
  auto session = open_app();
  ASSERT_TRUE(session);
  // The page's script has run, but on a loaded machine the first frame can still be on its way:
  // wait for two animation frames, then for a shot that is not the blank white of an unpainted view.
  auto frames = session->execute_async(
      "const done = arguments[arguments.length - 1];"
      "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
  ASSERT_TRUE(frames) << frames.error();
  std::expected<DecodedImage, std::string> image = std::unexpected(std::string("no screenshot taken"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    auto shot = session->command("GET", "/screenshot");
    ASSERT_TRUE(shot) << shot.error();
    auto png = base64_decode(shot->get<std::string>());
    ASSERT_TRUE(png) << png.error();
    image = decode_png(*png);
    ASSERT_TRUE(image) << image.error();
    const Rgb probe = image->at(image->width / 2, image->height / 2 - 100);
    const bool blank = probe.r == 255 && probe.g == 255 && probe.b == 255;
    if (!blank || std::chrono::steady_clock::now() > deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(image->width, 1280);
  EXPECT_EQ(image->height, 900);
  // The fixture's stylesheet paints the bottom-right corner green on a light page.
  auto near = [](Rgb got, Rgb want) {
    return std::abs(got.r - want.r) <= 6 && std::abs(got.g - want.g) <= 6 && std::abs(got.b - want.b) <= 6;
  };
  Rgb corner = image->at(image->width - 20, image->height - 20);
  EXPECT_TRUE(near(corner, {30, 123, 79})) << corner.r << "," << corner.g << "," << corner.b;
  Rgb page = image->at(image->width / 2, image->height / 2 - 100);
  EXPECT_TRUE(near(page, {244, 241, 234})) << page.r << "," << page.g << "," << page.b;
}

TEST_F(WindowTest, ServesContentTypesByExtensionAnd404ForMissingPaths) {
  auto session = open_app();
  ASSERT_TRUE(session);
  auto answers = session->execute_async(R"JS(
    const done = arguments[arguments.length - 1];
    const paths = ['./index.html', './assets/fixture.js', './assets/fixture.css', './wendrel-icon.png',
                   './assets/blob.bin', './missing.js', './assets/'];
    Promise.all(paths.map((p) => fetch(p).then((r) => [p, r.status, r.headers.get('content-type')])))
      .then(done, (e) => done(String(e)));
  )JS");
  ASSERT_TRUE(answers) << answers.error();
  ASSERT_TRUE(answers->is_array()) << answers->dump();
  const nlohmann::json expected = {
      {"./index.html", 200, "text/html; charset=utf-8"},
      {"./assets/fixture.js", 200, "text/javascript; charset=utf-8"},
      {"./assets/fixture.css", 200, "text/css; charset=utf-8"},
      {"./wendrel-icon.png", 200, "image/png"},
      {"./assets/blob.bin", 200, "application/octet-stream"},
      {"./missing.js", 404, "text/plain; charset=utf-8"},
      {"./assets/", 404, "text/plain; charset=utf-8"},
  };
  ASSERT_EQ(answers->size(), expected.size()) << answers->dump();
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ((*answers)[i], expected[i]) << expected[i][0];
}

TEST_F(WindowTest, NavigationAwayAndNewWindowsAreBlocked) {
  auto session = open_app();
  ASSERT_TRUE(session);
  auto link = session->command("POST", "/element", {{"using", "css selector"}, {"value", "#away"}});
  ASSERT_TRUE(link) << link.error();
  std::string element = link->begin().value().get<std::string>();
  auto clicked = session->command("POST", "/element/" + element + "/click");
  ASSERT_TRUE(clicked) << clicked.error();
  auto opened = session->execute(
      "const w = window.open('https://example.invalid/popup'); location.href = 'https://example.invalid/x'; "
      "return w === null;");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, true);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  auto url = session->command("GET", "/url");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "vesk://app/index.html");
  auto handles = session->command("GET", "/window/handles");
  ASSERT_TRUE(handles) << handles.error();
  EXPECT_EQ(handles->size(), 1u);
  auto bridge = session->execute("return typeof window.__VESK__");
  ASSERT_TRUE(bridge) << bridge.error();
  EXPECT_EQ(*bridge, "object");
}

TEST_F(WindowTest, TheOpenerTakesOverLinksThatWouldOpenANewWindow) {
  auto session = open_app();
  ASSERT_TRUE(session);
  // Addresses the opener's scope refuses, so nothing is really opened during the test.
  auto taken = session->execute(R"JS(
    const cases = [
      ['blank target', { href: 'http://example.invalid/a', target: '_blank' }, {}],
      ['mailto', { href: 'mailto:hrac@example.invalid', target: '_blank' }, {}],
      ['ctrl', { href: 'http://example.invalid/b' }, { ctrlKey: true }],
      ['shift', { href: 'http://example.invalid/c' }, { shiftKey: true }],
      ['plain link', { href: 'http://example.invalid/d' }, {}],
      ['meta key', { href: 'http://example.invalid/e', target: '_blank' }, { metaKey: true }],
      ['alt key', { href: 'http://example.invalid/f', target: '_blank' }, { altKey: true }],
      ['middle button', { href: 'http://example.invalid/g', target: '_blank' }, { button: 1 }],
      ['other scheme', { href: 'ftp://example.invalid/h', target: '_blank' }, {}],
      ['inside a link', { href: 'http://example.invalid/j', target: '_blank', inner: true }, {}],
    ];
    const result = {};
    for (const [name, link, modifiers] of cases) {
      const a = document.createElement('a');
      a.href = link.href;
      if (link.target) a.target = link.target;
      const span = document.createElement('span');
      a.appendChild(span);
      document.body.appendChild(a);
      const event = new MouseEvent('click', { bubbles: true, cancelable: true, button: 0, ...modifiers });
      const target = link.inner ? span : a;
      target.dispatchEvent(event);
      result[name] = event.defaultPrevented;
      a.remove();
    }
    return result;
  )JS");
  ASSERT_TRUE(taken) << taken.error();
  const nlohmann::json expected = {
      {"blank target", true},  {"mailto", true},        {"ctrl", true},     {"shift", true},
      {"plain link", false},   {"meta key", false},     {"alt key", false}, {"middle button", false},
      {"other scheme", false}, {"inside a link", true},
  };
  for (const auto& [name, value] : expected.items()) EXPECT_EQ((*taken)[name], value) << name;
  auto url = session->command("GET", "/url");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(*url, "vesk://app/index.html");
}

TEST_F(WindowTest, CallsPendingAcrossAReloadAreSettledAndThePageWorksAfter) {
  auto session = open_app();
  ASSERT_TRUE(session);
  auto started = session->execute(
      "for (let i = 0; i < 5; i += 1) window.__VESK__.invoke('test_later', {}); "
      "window.__VESK__.invoke('test_drop', {}); document.body.dataset.done = ''; location.reload(); return true;");
  ASSERT_TRUE(started) << started.error();
  auto done = session->wait_for("return document.body && document.body.dataset.done === '1'", page_timeout);
  ASSERT_TRUE(done) << done.error();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the old page's answers arrive now
  auto later = session->execute_async(
      "const d = arguments[0]; window.__VESK__.invoke('test_later', {}).then((v) => d(v), (e) => d(String(e)));");
  ASSERT_TRUE(later) << later.error();
  EXPECT_EQ(*later, (nlohmann::json{{"thread", "worker"}}));
  EXPECT_FALSE(process_ended(app_pid()));
}

TEST_F(WindowTest, SiteDataSurvivesARestart) {
  int first_visits = -1;
  {
    auto session = open_app();
    ASSERT_TRUE(session);
    first_visits = page_results(*session)["previousVisits"].get<int>();
    std::uint32_t pid = app_pid();
    auto closed = session->command("DELETE", "/window");
    ASSERT_TRUE(closed) << closed.error();
    session->forget();
    // A restart starts after the first run has ended: until then it still holds its site data and
    // the port the driver reaches it on, and a loaded machine can take a while to end it.
    for (int i = 0; i < 600 && !process_ended(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(process_ended(pid)) << "the first run did not end within 60 s of closing its window";
  }
  auto session = open_app();
  ASSERT_TRUE(session);
  EXPECT_EQ(page_results(*session)["previousVisits"], first_visits + 1);
  EXPECT_TRUE(fs::exists(app_data(home_) / "webview")) << "site data lives in the application's folder";
}

TEST_F(WindowTest, ClosingTheWindowEndsTheProcess) {
  auto session = open_app();
  ASSERT_TRUE(session);
  std::uint32_t pid = app_pid();
  ASSERT_NE(pid, 0u);
  ASSERT_FALSE(process_ended(pid));
  auto closed = session->command("DELETE", "/window");
  ASSERT_TRUE(closed) << closed.error();
  session->forget();
  bool ended = false;
  for (int i = 0; i < 150 && !ended; ++i) {
    ended = process_ended(pid);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(ended) << "the process outlived its window";
}

TEST_F(WindowTest, AnExitRequestFromAnyThreadEndsTheProcess) {
  auto session = open_app();
  ASSERT_TRUE(session);
  std::uint32_t pid = app_pid();
  // The program asks for the exit from a worker thread shortly after answering.
  auto asked = session->execute("window.__VESK__.invoke('test_exit', {}); return true;");
  session->forget();
  ASSERT_TRUE(asked) << asked.error();
  bool ended = false;
  for (int i = 0; i < 150 && !ended; ++i) {
    ended = process_ended(pid);
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(ended);
}

TEST_F(WindowTest, WithoutTheFlagAutomationStaysOff) {
  // The program starts and shows its window, but the driver never gets a session on it.
  auto session = driver_->open(VESK_FIXTURE_APP, {}, std::chrono::seconds(8));
  EXPECT_FALSE(session) << "a session on a program started without --automation";
  std::uint32_t pid = app_pid();
  ASSERT_NE(pid, 0u) << "the program never started";
  EXPECT_FALSE(process_ended(pid));
  ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// Processes whose parent is `pid`.
std::vector<std::uint32_t> children_of(std::uint32_t pid) {
  std::vector<std::uint32_t> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_proc_file(entry.path() / "stat");
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream rest(stat.substr(end + 1));
    std::string state;
    std::uint32_t parent = 0;
    rest >> state >> parent;
    if (parent == pid) children.push_back(static_cast<std::uint32_t>(std::stoul(name)));
  }
  return children;
}

// Local TCP ports on which `pid` or one of its children has a listening socket.
std::vector<std::string> listening_ports(std::uint32_t pid) {
  std::set<std::string> inodes;
  std::vector<std::uint32_t> owners = children_of(pid);
  owners.push_back(pid);
  for (std::uint32_t owner : owners) {
    std::error_code error;
    for (fs::directory_iterator fd("/proc/" + std::to_string(owner) + "/fd", error), end; !error && fd != end;
         fd.increment(error)) {
      const std::string target = fs::read_symlink(fd->path(), error).string();
      if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  std::vector<std::string> ports;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::istringstream lines(read_proc_file(table));
    std::string line;
    std::getline(lines, line);  // the column names
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (state == "0A" && inodes.contains(inode)) ports.push_back(local);
    }
  }
  return ports;
}

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  std::uint16_t port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

TEST_F(WindowTest, TheProductionProgramOpensNoInspectorWhateverItsEnvironmentSays) {
  const std::uint16_t inspector = free_port();
  const std::uint16_t http_inspector = free_port();
  ASSERT_NE(inspector, 0);
  ASSERT_NE(http_inspector, 0);
  platform::ProcessSpec launch;
  launch.program = VESK_PROGRAM;
  launch.env = env_;
  launch.env.push_back("WEBKIT_INSPECTOR_SERVER=127.0.0.1:" + std::to_string(inspector));
  launch.env.push_back("WEBKIT_INSPECTOR_HTTP_SERVER=127.0.0.1:" + std::to_string(http_inspector));
  auto program = platform::start_process(launch);
  ASSERT_TRUE(program) << program.error();
  const std::uint32_t pid = (*program)->pid();
  // The engine is up once the page has a web process of its own; the inspector would listen by then.
  bool engine_started = false;
  for (int i = 0; i < 600 && !engine_started && !process_ended(pid); ++i) {
    for (std::uint32_t child : children_of(pid))
      engine_started = engine_started ||
                       read_proc_file("/proc/" + std::to_string(child) + "/comm").starts_with("WebKitWebProces");
    if (!engine_started) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(engine_started) << "the program showed no page within 60 s";
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const std::vector<std::string> ports = listening_ports(pid);
  EXPECT_TRUE(ports.empty()) << "listening on " << ports.size() << " TCP port(s), the first " << ports.front();
  EXPECT_FALSE(process_ended(pid));
  (void)(*program)->kill();
  (void)(*program)->wait();
}

TEST_F(WindowTest, TheProductionProgramIgnoresTheAutomationFlag) {
  // WebKitWebDriver starts it with "--automation" and its inspector variable; no session comes of it.
  auto session = driver_->open(VESK_PROGRAM, {"--automation"}, std::chrono::seconds(15));
  EXPECT_FALSE(session) << "a session on the production program";
  // The driver started it under this test's home; it stays open without a session.
  const std::string home_entry = "HOME=" + home_.string();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) != fs::path(VESK_PROGRAM)) continue;
    const std::string environ = read_proc_file(entry.path() / "environ");
    if (environ.starts_with(home_entry + '\0') || environ.find('\0' + home_entry + '\0') != std::string::npos)
      ::kill(static_cast<pid_t>(std::stoi(entry.path().filename().string())), SIGKILL);
  }
}

// Runs the fixture program directly and collects its exit and standard error.
struct DirectRun {
  platform::ProcessExit exit;
  std::string stderr_text;
};

std::expected<DirectRun, std::string> run_directly(std::vector<std::string> env, std::vector<std::string> args) {
  platform::ProcessSpec process_spec;
  process_spec.program = VESK_FIXTURE_APP;
  process_spec.args = std::move(args);
  process_spec.env = std::move(env);
  process_spec.stderr_mode = platform::StreamMode::pipe;
  auto process = platform::start_process(process_spec);
  if (!process) return std::unexpected(process.error());
  DirectRun run;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read((*process)->stderr_fd(), buffer, sizeof buffer);
    if (n <= 0) break;
    run.stderr_text.append(buffer, static_cast<std::size_t>(n));
  }
  auto exit = (*process)->wait();
  if (!exit) return std::unexpected(exit.error());
  run.exit = *exit;
  return run;
}

TEST_F(WindowTest, AContextFailureExitsWith101BeforeAnyWindow) {
  auto run = run_directly(env_, {"--fail-context"});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit.code, 101) << run->stderr_text;
  EXPECT_NE(run->stderr_text.find("the generated application context panicked during its creation"), std::string::npos)
      << run->stderr_text;
  EXPECT_FALSE(fs::exists(app_data(home_) / "webview")) << "no web view was ever made";
  EXPECT_FALSE(fs::exists(home_ / "app.pid") && app_pid() == 0);
}

TEST_F(WindowTest, ABuildFailureExitsWith101) {
  std::vector<std::string> no_display;
  for (const std::string& entry : env_)
    if (!entry.starts_with("DISPLAY=")) no_display.push_back(entry);
  auto run = run_directly(no_display, {});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run->exit.code, 101) << run->stderr_text;
  EXPECT_NE(run->stderr_text.find("building the application failed: cannot open the display"), std::string::npos)
      << run->stderr_text;
}

}  // namespace
}  // namespace vesk::testing
