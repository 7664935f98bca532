// Installer benchmark: the fixture world scaled to a modern client (thousands of asset
// objects of 1-200 KiB and about a hundred libraries) served over loopback TLS. Our
// installer, `aria2c -j12` and `curl --parallel --parallel-max 12` fetch the same
// files from the same server in one run; then hash_file_hex against `openssl dgst`
// on a 1 GiB file. Prints wall times, ratios and our peak memory. VESK_BENCH_ASSETS and
// VESK_BENCH_LIBRARIES shrink the world for a quick run.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "fixture_universe.hpp"
#include "install/file_digest.hpp"
#include "install/install_progress.hpp"
#include "install/minecraft_install.hpp"
#include "support/temp_tree.hpp"

namespace {

using vesk::install::testing::FixtureUniverse;
using vesk::install::testing::UniverseScale;
using vesk::testing::TempTree;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Peak resident set of this process since the last reset, in KiB (VmHWM).
long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmHWM:")) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

long current_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) {
      return std::strtol(line.c_str() + 6, nullptr, 10);
    }
  }
  return -1;
}

void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The request path of a world URL ("https://host/path" -> "/path").
std::string path_of(const std::string& url) { return url.substr(url.find('/', 8)); }

std::size_t env_size(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : fallback;
}

}  // namespace

int main() {
  TempTree work;
  UniverseScale scale;
  scale.asset_objects = env_size("VESK_BENCH_ASSETS", 4000);
  scale.min_asset_bytes = 1024;
  scale.max_asset_bytes = 200 * 1024;
  scale.extra_libraries = env_size("VESK_BENCH_LIBRARIES", 100);
  scale.library_bytes = 512 * 1024;
  scale.body_folder = work.root() / "bodies";
  std::filesystem::create_directories(scale.body_folder);

  std::cout << "Generating the world (" << scale.asset_objects << " assets, " << scale.extra_libraries
            << " extra libraries)...\n";
  auto started = FixtureUniverse::start(scale);
  if (!started) {
    std::cerr << "world: " << started.error() << "\n";
    return 1;
  }
  auto& world = **started;
  const double mib = static_cast<double>(world.game_file_bytes) / (1024.0 * 1024.0);
  std::cout << "World: " << world.game_file_urls.size() << " files, " << mib << " MiB, server port "
            << world.server().port() << "\n";

  // Ours: the full Minecraft + Fabric installation into an empty folder.
  const std::size_t connections_at_start = world.server().connection_count();
  const long rss_before = current_rss_kib();
  reset_peak_rss();
  auto start = Clock::now();
  const auto installed = vesk::install::install_minecraft_fabric(world.client(), work.root() / "ours", true,
                                                                 world.sources());
  const double ours = seconds_since(start);
  const long peak = peak_rss_kib();
  const std::size_t our_connections = world.server().connection_count() - connections_at_start;
  if (!installed) {
    std::cerr << "installer: " << installed.error() << "\n";
    return 1;
  }

  // Baselines fetch the same files by IP (the test certificate names 127.0.0.1).
  const std::string origin = "https://127.0.0.1:" + std::to_string(world.server().port());
  const std::string ca = world.ca().ca_file().string();
  {
    std::ofstream list(work.root() / "aria2.txt");
    std::ofstream curl_config(work.root() / "curl.txt");
    std::size_t n = 0;
    for (const auto& url : world.game_file_urls) {
      list << origin << path_of(url) << "\n  out=f" << n << "\n";
      curl_config << "url = \"" << origin << path_of(url) << "\"\noutput = \"f" << n << "\"\n";
      ++n;
    }
  }
  std::filesystem::create_directories(work.root() / "aria2");
  std::filesystem::create_directories(work.root() / "curl");
  const std::size_t connections_before_aria2 = world.server().connection_count();
  start = Clock::now();
  const int aria2_status = run(
      "aria2c -q -j12 -x1 --file-allocation=none --allow-overwrite=true --auto-file-renaming=false"
      " --ca-certificate='" +
      ca + "' --dir='" + (work.root() / "aria2").string() + "' --input-file='" + (work.root() / "aria2.txt").string() +
      "'");
  const double aria2 = seconds_since(start);
  const std::size_t aria2_connections = world.server().connection_count() - connections_before_aria2;
  start = Clock::now();
  const int curl_status = run("cd '" + (work.root() / "curl").string() +
                              "' && curl -s --no-progress-meter --fail --parallel --parallel-max 12"
                              " --cacert '" +
                              ca + "' -K '" + (work.root() / "curl.txt").string() + "'");
  const double curl = seconds_since(start);
  const std::size_t curl_connections = world.server().connection_count() - connections_before_aria2 - aria2_connections;

  std::printf("\nDownload of %zu files (%.1f MiB) over loopback TLS\n", world.game_file_urls.size(), mib);
  std::printf("  ours (install_minecraft_fabric, verified): %7.2f s  %7.1f MiB/s\n", ours, mib / ours);
  std::printf("  aria2c -j12 (exit %d):                     %7.2f s  %7.1f MiB/s  ours/aria2 = %.2f\n", aria2_status,
              aria2, mib / aria2, ours / aria2);
  std::printf("  curl --parallel-max 12 (exit %d):          %7.2f s  %7.1f MiB/s  ours/curl  = %.2f\n", curl_status,
              curl, mib / curl, ours / curl);
  std::printf("  TLS connections opened: ours %zu, aria2c %zu, curl %zu\n", our_connections, aria2_connections,
              curl_connections);
  std::printf(
      "  our peak RSS during the install: %.1f MiB (%.1f MiB above the %.1f MiB before it;"
      " the in-process server is included)\n",
      static_cast<double>(peak) / 1024.0, static_cast<double>(peak - rss_before) / 1024.0,
      static_cast<double>(rss_before) / 1024.0);

  // Hashing: a 1 GiB file, the largest the installer accepts.
  const auto big = work.root() / "one-gib.bin";
  {
    std::ofstream out(big, std::ios::binary);
    std::mt19937_64 rng(3);
    std::vector<std::uint64_t> block(1 << 17);
    for (std::size_t written = 0; written < vesk::install::max_file_bytes; written += block.size() * 8) {
      for (auto& word : block) {
        word = rng();
      }
      out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
  }
  std::printf("\nHashing 1 GiB\n");
  for (const auto& [name, digest] :
       {std::pair<const char*, std::string>{"sha1", std::string(40, '0')}, {"sha256", std::string(64, '0')}}) {
    start = Clock::now();
    const auto hash = vesk::install::hash_file_hex(vesk::install::FileHandle(::open(big.c_str(), O_RDONLY | O_CLOEXEC)),
                                                   digest);
    const double ours_hash = seconds_since(start);
    start = Clock::now();
    const int status = run(std::string("openssl dgst -") + name + " '" + big.string() + "' >/dev/null");
    const double openssl = seconds_since(start);
    std::printf(
        "  %-6s hash_file_hex %6.2f s (%6.0f MiB/s)%s  openssl dgst %6.2f s (%6.0f MiB/s, exit %d)  ratio %.2f\n", name,
        ours_hash, 1024.0 / ours_hash, hash ? "" : " FAILED", openssl, 1024.0 / openssl, status, ours_hash / openssl);
  }
  return 0;
}
