// Window benchmark, one interleaved run on a private X display:
//  1. exec to the first painted page: the application and the bare WebKitGTK program
//     (bare_webview) showing the same interface build, started in alternating order; the page
//     counts as painted when a row through the middle of the screen shows the interface's
//     gradients rather than a flat window or web-view background;
//  2. idle CPU of the program and every WebKit process under it over 60 s, signed in on the
//     home page (started as a player starts it, the sign-in restored from the keyring), against
//     its floor: the bare program showing a plain page (bare_webview --floor) that makes the same
//     Core API requests (the program's own, as the stand-in logged them, replayed at the same
//     moments of each period) and the same bridge calls at the same rates, in alternating rounds;
//  3. the bridge round trip of an in-place command (runtime_install_progress).
// Prints each figure with its goal and the ratio to it. Needs the stand-in Core API that the
// interface build calls, and a D-Bus session with an unlocked keyring: scripts/bench.sh
// provides both. VESK_BENCH_ROUNDS (starts of each program), VESK_BENCH_IDLE_ROUNDS (idle
// figures of each) and VESK_BENCH_IDLE_SECONDS shorten a run.

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_tree.hpp"
#include "window_driver.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using vesk::testing::WebDriver;
using vesk::testing::WebDriverSession;

[[noreturn]] void fail(const std::string& text) {
  std::fprintf(stderr, "window_bench: %s\n", text.c_str());
  std::exit(1);
}

int env_int(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  if (values.empty()) return 0;
  auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// What the X server shows: one row across the middle of the screen, read straight from the
// root window (no compositor, so it holds whatever windows draw there).
class ScreenRow {
 public:
  explicit ScreenRow(const std::string& display) {
    connection_ = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection_)) fail("cannot connect to " + display);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~ScreenRow() { xcb_disconnect(connection_); }
  ScreenRow(const ScreenRow&) = delete;
  ScreenRow& operator=(const ScreenRow&) = delete;

  // The number of distinct colours on the row y = 450 from x = 0 to 1279 (the window sits at
  // the top left corner: there is no window manager to place it).
  std::size_t distinct_colours() {
    auto cookie = xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, 0, 450, 1280, 1, ~0u);
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection_, cookie, nullptr);
    if (!reply) return 0;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
    std::size_t count = static_cast<std::size_t>(xcb_get_image_data_length(reply)) / 4;
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < count; ++i) colours.insert(pixels[i] & 0xffffffu);
    std::free(reply);
    return colours.size();
  }
  // A flat background has a colour or two; the interface's backgrounds are gradients.
  bool painted() { return distinct_colours() >= 24; }

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

std::vector<std::string> program_env(const std::string& display, const std::filesystem::path& home) {
  auto env = vesk::testing::window_test_env(display, home);
  if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") + bus);
  return env;
}

std::unique_ptr<vesk::platform::Process> start(const std::string& program, std::vector<std::string> args,
                                               const std::vector<std::string>& env) {
  vesk::platform::ProcessSpec spec;
  spec.program = program;
  spec.args = std::move(args);
  spec.env = env;
  auto process = vesk::platform::start_process(spec);
  if (!process) fail(process.error());
  return std::move(*process);
}

void stop(std::unique_ptr<vesk::platform::Process>& process, ScreenRow& screen) {
  ::kill(static_cast<pid_t>(process->pid()), SIGTERM);
  (void)process->wait();
  process.reset();
  // The next start begins from an empty screen.
  auto deadline = Clock::now() + 10s;
  while (screen.painted() && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
}

// Milliseconds from exec to the first painted page.
double time_to_paint(const std::string& program, std::vector<std::string> args, const std::vector<std::string>& env,
                     ScreenRow& screen) {
  auto begin = Clock::now();
  auto process = start(program, std::move(args), env);
  auto deadline = begin + 60s;
  while (!screen.painted()) {
    if (Clock::now() > deadline) fail(program + " painted nothing within 60 s");
    std::this_thread::sleep_for(1ms);
  }
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  stop(process, screen);
  return ms;
}

// CPU ticks (user + system) of a process and all its descendants, by pid, with their names.
struct TreeTicks {
  std::map<int, long> ticks;
  std::map<int, std::string> names;
};

TreeTicks tree_ticks(int root) {
  std::map<int, int> parent;
  std::map<int, long> ticks;
  std::map<int, std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto open = line.find('(');
    auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    long fields[13] = {};
    rest >> state;
    for (long& field : fields) rest >> field;  // ppid ... stime: fields 4 to 15
    int pid = std::atoi(name.c_str());
    parent[pid] = static_cast<int>(fields[0]);
    ticks[pid] = fields[10] + fields[11];
    names[pid] = line.substr(open + 1, close - open - 1);
  }
  TreeTicks tree;
  std::vector<int> todo{root};
  while (!todo.empty()) {
    int pid = todo.back();
    todo.pop_back();
    if (!ticks.contains(pid)) continue;
    tree.ticks[pid] = ticks[pid];
    tree.names[pid] = names[pid];
    for (const auto& [child, up] : parent)
      if (up == pid) todo.push_back(child);
  }
  return tree;
}

struct IdleFigure {
  double percent = 0;                     // of one core
  std::map<std::string, double> by_name;  // percent by process name
};

IdleFigure idle_cpu(int pid, int seconds) {
  TreeTicks before = tree_ticks(pid);
  auto begin = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  TreeTicks after = tree_ticks(pid);
  double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
  double per_tick = 100.0 / static_cast<double>(::sysconf(_SC_CLK_TCK)) / elapsed;
  IdleFigure figure;
  for (const auto& [p, t] : after.ticks) {
    long used = t - (before.ticks.contains(p) ? before.ticks[p] : 0);
    figure.percent += static_cast<double>(used) * per_tick;
    figure.by_name[after.names[p]] += static_cast<double>(used) * per_tick;
  }
  return figure;
}

nlohmann::json standin_log(std::uint16_t port) {
  auto answer = vesk::testing::loopback_request(port, "GET", "/__control/log", "", 10s);
  if (!answer || answer->status != 200) fail("cannot read the stand-in's request log");
  auto log = nlohmann::json::parse(answer->body, nullptr, false);
  if (!log.is_array()) fail("the stand-in's request log is not a list");
  return log;
}

// The home page's bridge polls, at the interface's intervals: the game-session status every
// 500 ms and the background folder scan (a mkdir and a read_dir) every 4 s.
const nlohmann::json home_bridge_polls = nlohmann::json::parse(R"([
  {"name": "runtime_session_status", "every_ms": 500},
  {"name": "plugin:fs|mkdir", "every_ms": 4000},
  {"name": "plugin:fs|read_dir", "every_ms": 4000}
])");

// The floor page's plan: the program's Core API requests of one idle window (log entries from
// `first`, at their offsets from `begin_ms`; the preflights the engine sends itself are left out).
nlohmann::json floor_plan(const nlohmann::json& log, std::size_t first, double begin_ms, int seconds,
                          std::uint16_t port) {
  nlohmann::json requests = nlohmann::json::array();
  for (std::size_t i = first; i < log.size(); ++i) {
    const auto& entry = log[i];
    if (!entry.is_object() || entry.value("method", "") == "OPTIONS") continue;
    nlohmann::json headers = nlohmann::json::object();
    if (entry.contains("authorization") && entry["authorization"].is_string())
      headers["Authorization"] = entry["authorization"];
    if (entry.contains("contentType") && entry["contentType"].is_string())
      headers["Content-Type"] = entry["contentType"];
    nlohmann::json body = nullptr;
    if (entry.contains("body") && !entry["body"].is_null())
      body = entry["body"].is_string() ? entry["body"] : nlohmann::json(entry["body"].dump());
    double at = entry.value("time", 0.0) - begin_ms;
    requests.push_back({{"at_ms", std::clamp(at, 0.0, seconds * 1000.0)},
                        {"method", entry.value("method", "GET")},
                        {"url", entry.value("path", "/") + entry.value("query", "")},
                        {"headers", headers},
                        {"body", body}});
  }
  return {{"origin", "http://127.0.0.1:" + std::to_string(port)},
          {"period_ms", seconds * 1000},
          {"requests", requests},
          {"bridge", home_bridge_polls}};
}

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The round whose total is the median (the lower middle one of an even count).
const IdleFigure& median_figure(std::vector<IdleFigure>& figures) {
  std::sort(figures.begin(), figures.end(), [](const auto& a, const auto& b) { return a.percent < b.percent; });
  return figures[(figures.size() - 1) / 2];
}

void print_idle(const char* label, const IdleFigure& figure) {
  std::printf("  %-28s %6.2f %% of one core", label, figure.percent);
  std::string parts;
  for (const auto& [name, percent] : figure.by_name)
    if (percent >= 0.01) parts += " " + name + " " + std::to_string(percent).substr(0, 4);
  std::printf("   (%s )\n", parts.c_str());
}

}  // namespace

int main() {
  const std::string program = VESK_PROGRAM;
  const std::string bare = VESK_BARE_WEBVIEW;
  const std::string dist = VESK_UI_DIST;
  const int rounds = env_int("VESK_BENCH_ROUNDS", 9);
  const int idle_seconds = env_int("VESK_BENCH_IDLE_SECONDS", 60);
  const auto standin_port = static_cast<std::uint16_t>(env_int("VESK_BENCH_STANDIN_PORT", 3000));
  if (!std::filesystem::exists(dist + "/index.html")) fail("no interface build in " + dist);
  if (!vesk::testing::loopback_request(standin_port, "GET", "/__control/log", "", 5s))
    fail("no stand-in Core API on 127.0.0.1:" + std::to_string(standin_port));

  auto display = vesk::testing::XvfbDisplay::start();
  if (!display) fail(display.error());
  vesk::testing::TempTree home;
  auto env = program_env((*display)->name(), home.root());
  ScreenRow screen((*display)->name());

  // 1. Start to first paint, signed out (both show the sign-in card), alternating order after
  //    one untimed start of each.
  std::vector<double> ours, baseline;
  (void)time_to_paint(program, {}, env, screen);
  (void)time_to_paint(bare, {dist}, env, screen);
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      ours.push_back(time_to_paint(program, {}, env, screen));
      baseline.push_back(time_to_paint(bare, {dist}, env, screen));
    } else {
      baseline.push_back(time_to_paint(bare, {dist}, env, screen));
      ours.push_back(time_to_paint(program, {}, env, screen));
    }
  }

  // 3 (measured first, in the session that signs in). Sign in through the device code, keep the
  // sign-in, and time the bridge on the home page: blocks of sequential calls, since the page's
  // clock is coarse; the block means give the median.
  std::vector<double> block_ms;
  {
    auto driver = WebDriver::start(env);
    if (!driver) fail(driver.error());
    auto session = (*driver)->open(program, {"--automation"});
    if (!session) fail(session.error());
    auto& s = **session;
    if (auto shown = s.wait_for("return !!document.querySelector('.microsoft-sign-in')", 60s); !shown)
      fail(shown.error());
    if (auto clicked = s.execute("document.querySelector('.microsoft-sign-in').click(); return true"); !clicked)
      fail(clicked.error());
    if (auto home_page = s.wait_for("return !!document.querySelector('.wd-card')", 90s); !home_page)
      fail("not signed in: " + home_page.error());
    std::this_thread::sleep_for(2s);
    auto times = s.execute_async(R"(
      const done = arguments[arguments.length - 1];
      (async () => {
        const call = () => window.__VESK__.invoke("runtime_install_progress");
        for (let i = 0; i < 100; i++) await call();
        const blocks = [];
        for (let b = 0; b < 40; b++) {
          const start = performance.now();
          for (let i = 0; i < 50; i++) await call();
          blocks.push((performance.now() - start) / 50);
        }
        done(blocks);
      })().catch((error) => done(String(error)));
    )");
    if (!times || !times->is_array()) fail("bridge timing failed: " + (times ? times->dump() : times.error()));
    for (const auto& value : *times) block_ms.push_back(value.get<double>());
  }
  std::this_thread::sleep_for(2s);

  // 2. Idle: started as a player starts it; the stored sign-in brings back the home page. The first
  //    window of the program gives the floor's plan; then the two alternate.
  const int idle_rounds = std::max(1, env_int("VESK_BENCH_IDLE_ROUNDS", 3));
  const auto plan_file = home.root() / "floor-plan.json";
  std::vector<IdleFigure> ours_idle, floor_idle;
  std::vector<double> ours_requests, floor_requests;
  auto idle_run = [&](bool floor) {
    auto process = floor ? start(bare, {"--floor", plan_file.string()}, env) : start(program, {}, env);
    std::this_thread::sleep_for(15s);
    std::size_t before = standin_log(standin_port).size();
    double begin_ms = wall_ms();
    IdleFigure figure = idle_cpu(static_cast<int>(process->pid()), idle_seconds);
    nlohmann::json log = standin_log(standin_port);
    stop(process, screen);
    if (!floor && !std::filesystem::exists(plan_file)) {
      std::ofstream(plan_file) << floor_plan(log, before, begin_ms, idle_seconds, standin_port).dump();
    }
    (floor ? floor_idle : ours_idle).push_back(figure);
    (floor ? floor_requests : ours_requests).push_back(static_cast<double>(log.size() - before));
  };
  for (int round = 0; round < idle_rounds; ++round) {
    idle_run(round % 2 != 0);
    idle_run(round % 2 == 0);
  }

  double start_ours = median(ours), start_bare = median(baseline);
  double p50 = median(block_ms), p95 = percentile(block_ms, 0.95);
  std::printf("Window benchmark (%d starts of each, idle %d s, %zu bridge calls)\n", rounds, idle_seconds,
              block_ms.size() * 50);
  std::printf("exec to first painted page: PoltaruVesk %.0f ms, bare WebKitGTK %.0f ms (medians)\n", start_ours,
              start_bare);
  std::printf("  ratio %.2fx   goal <= 1.20x   %s\n", start_ours / start_bare,
              start_ours / start_bare <= 1.2 ? "met" : "NOT MET");
  const IdleFigure& ours_figure = median_figure(ours_idle);
  const IdleFigure& floor_figure = median_figure(floor_idle);
  std::printf(
      "idle CPU, signed in on the home page, %d s, %d rounds of each (medians; Core API requests per window:"
      " PoltaruVesk %.0f, floor %.0f, preflights included):\n",
      idle_seconds, idle_rounds, median(ours_requests), median(floor_requests));
  print_idle("PoltaruVesk + WebKit", ours_figure);
  print_idle("floor: bare page, same polls", floor_figure);
  double floor_ratio = ours_figure.percent / std::max(floor_figure.percent, 0.01);
  std::printf("  ratio %.2fx   goal <= 1.20x   %s\n", floor_ratio, floor_ratio <= 1.2 ? "met" : "NOT MET");
  std::printf("  ratio to goal %.2f   goal < 1 %% of one core   %s\n", ours_figure.percent / 1.0,
              ours_figure.percent < 1.0 ? "met" : "NOT MET");
  std::printf("bridge round trip, runtime_install_progress: p50 %.3f ms, p95 %.3f ms (means of 50-call blocks)\n", p50,
              p95);
  std::printf("  ratio to goal %.2f   goal p50 <= 2 ms   %s\n", p50 / 2.0, p50 <= 2.0 ? "met" : "NOT MET");
  return 0;
}
