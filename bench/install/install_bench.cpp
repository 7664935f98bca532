// Installer benchmark: the fixture world scaled to a modern client (thousands of asset
// objects of 1-200 KiB and about a hundred libraries) served over loopback TLS by one
// in-process server.
//
// Interleaved rounds (VESK_BENCH_ROUNDS, at least 5 counted as a verdict):
//   1. full install: ours (install_minecraft_fabric into an empty folder, verified),
//      `curl --parallel --parallel-max 12` and `aria2c -j12` on the same files, the same
//      server, the same TLS and 12 connections each;
//   2. second install (everything present) and the launch plan on the installed folder,
//      against `openssl dgst -sha1` over the same files in 12 processes;
//   3. hashing a 1 GiB file, hash_file_hex against `openssl dgst`;
//   4. memory: 60 bodies of 8 MiB through download_all with 12 transfers and a slow disk (every
//      write held 40 ms), in a process of its own; its peak resident set against the one it
//      started with, whose goal is the bodies' budget (96 MiB) plus 16 MiB.
// Prints every round, the medians, the ratios of paired rounds and a line per goal that
// says met or missed. VESK_BENCH_ASSETS and VESK_BENCH_LIBRARIES shrink the world for a
// quick run; VESK_BENCH_ONLY=install|present|hash|memory runs one part (a comma-separated
// list runs several), =ours only our full install.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fixture_universe.hpp"
#include "install/download_all.hpp"
#include "install/file_digest.hpp"
#include "install/java_runtime.hpp"
#include "install/launch_plan.hpp"
#include "install/minecraft_install.hpp"
#include "support/temp_tree.hpp"
#include "support/tls_test_transport.hpp"

namespace {

using vesk::install::testing::FixtureUniverse;
using vesk::install::testing::UniverseScale;
using vesk::testing::TempTree;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds of CPU used by this process and by its finished children.
double cpu_seconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The request path of a world URL ("https://host/path" -> "/path").
std::string path_of(const std::string& url) { return url.substr(url.find('/', 8)); }

std::size_t env_size(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr ? static_cast<std::size_t>(std::strtoull(value, nullptr, 10)) : fallback;
}

bool part_selected(std::string_view part) {
  const char* only = std::getenv("VESK_BENCH_ONLY");
  if (only == nullptr) {
    return true;
  }
  const std::string list = "," + std::string(only) + ",";
  return list.find("," + std::string(part) + ",") != std::string::npos;
}

// A figure of /proc/self/status in KiB ("VmRSS", "VmHWM"), or -1.
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) {
      return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
  }
  return -1;
}

// The memory part runs in a process of its own (this program again, started with
// VESK_BENCH_MEMORY_JOB naming a job file), so that only the installer's memory is counted
// while the server stays here. The job: the server's port, the test CA's file, the root,
// then one item a line ("path url sha1 size").
int memory_job(const char* job_file) {
  std::ifstream job(job_file);
  std::uint16_t port = 0;
  std::string ca_file;
  std::string root;
  job >> port >> ca_file >> root;
  std::vector<vesk::install::DownloadItem> items;
  vesk::install::DownloadItem item;
  std::uint64_t size = 0;
  while (job >> item.path >> item.url >> item.digest >> size) {
    item.size = size;
    items.push_back(item);
  }
  vesk::routines::HttpClientOptions options;
  options.test_transport = vesk::testing::TestTransportMaker::make(vesk::testing::loopback_hosts(), port, ca_file);
  auto client = vesk::routines::HttpClient::create(std::move(options));
  if (!client) {
    std::cerr << "memory job: " << client.error() << "\n";
    return 1;
  }
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts from here
  const long start = status_kib("VmRSS");
  vesk::install::DownloadLimits limits;
  limits.before_write = [] { std::this_thread::sleep_for(std::chrono::milliseconds(40)); };
  const auto done = vesk::install::download_all(*client, root, "memory", items, limits);
  if (!done) {
    std::cerr << "memory job: " << done.error() << "\n";
    return 1;
  }
  std::printf("%ld %ld\n", start, status_kib("VmHWM"));
  return 0;
}

// Runs one memory job; answers the resident set at its start and its peak, in KiB.
std::pair<long, long> run_memory_job(const fs::path& job_file) {
  const fs::path self = fs::read_symlink("/proc/self/exe");
  FILE* out = ::popen(("VESK_BENCH_MEMORY_JOB=" + quoted(job_file) + " " + quoted(self)).c_str(), "r");
  if (out == nullptr) {
    return {-1, -1};
  }
  long start = -1;
  long peak = -1;
  if (std::fscanf(out, "%ld %ld", &start, &peak) != 2) {
    start = peak = -1;
  }
  return ::pclose(out) == 0 ? std::pair{start, peak} : std::pair{-1L, -1L};
}

// VESK_BENCH_ONLY=ours: our full install alone, round after round (for profiling).
bool ours_alone() {
  const char* only = std::getenv("VESK_BENCH_ONLY");
  return only != nullptr && std::string_view(only) == "ours";
}

double median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

std::vector<double> ratios(const std::vector<double>& ours, const std::vector<double>& theirs) {
  std::vector<double> paired;
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) {
    paired.push_back(ours[i] / theirs[i]);
  }
  return paired;
}

std::string joined(const std::vector<double>& values, const char* format) {
  std::string text;
  for (const double value : values) {
    char piece[32];
    std::snprintf(piece, sizeof piece, format, value);
    text += (text.empty() ? "" : " ") + std::string(piece);
  }
  return text;
}

struct Goal {
  std::string what;
  double value;
  double limit;
  bool at_most;  // value <= limit (else value >= limit)
  [[nodiscard]] bool met() const { return at_most ? value <= limit : value >= limit; }
};

// A list of every regular file below a folder, and a command that runs openssl over
// them in exactly `processes` processes at once.
std::string openssl_pass(const fs::path& folder, const fs::path& list_file, std::size_t processes) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.push_back(entry.path().string());
    }
  }
  std::ofstream list(list_file, std::ios::binary | std::ios::trunc);
  for (const auto& file : files) {
    list << file << '\0';
  }
  const std::size_t per_process = (files.size() + processes - 1) / processes;
  return "xargs -0 -P" + std::to_string(processes) + " -n " + std::to_string(std::max<std::size_t>(per_process, 1)) +
         " openssl dgst -sha1 < " + quoted(list_file) + " > /dev/null";
}

}  // namespace

int main() {
  if (const char* job = std::getenv("VESK_BENCH_MEMORY_JOB")) {
    return memory_job(job);
  }
  TempTree work;
  const std::size_t rounds = std::max<std::size_t>(env_size("VESK_BENCH_ROUNDS", 5), 1);
  UniverseScale scale;
  scale.asset_objects = env_size("VESK_BENCH_ASSETS", 4000);
  scale.min_asset_bytes = 1024;
  scale.max_asset_bytes = 200 * 1024;
  scale.extra_libraries = env_size("VESK_BENCH_LIBRARIES", 100);
  scale.library_bytes = 512 * 1024;
  scale.body_folder = work.root() / "bodies";
  fs::create_directories(scale.body_folder);

  std::cout << "Generating the world (" << scale.asset_objects << " assets, " << scale.extra_libraries
            << " extra libraries)..." << std::endl;
  auto started = FixtureUniverse::start(scale);
  if (!started) {
    std::cerr << "world: " << started.error() << "\n";
    return 1;
  }
  auto& world = **started;
  const double mib = static_cast<double>(world.game_file_bytes) / (1024.0 * 1024.0);
  std::printf("World: %zu files, %.1f MiB, server port %u, %zu rounds, %ld processors online\n",
              world.game_file_urls.size(), mib, world.server().port(), rounds, ::sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("Load average at start: ");
  std::fflush(stdout);
  run("cut -d' ' -f1-3 /proc/loadavg");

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

  std::vector<Goal> goals;
  // Every round writes into folders of its own, all removed only at the end: ext4 skips
  // recently freed inodes when it allocates, so removing a round's files would make the
  // next round's file creation slower and slower.
  const auto round_folder = [&](const char* name, std::size_t round) {
    return work.root() / (std::string(name) + "-" + std::to_string(round + 1));
  };
  fs::path installed;

  // 1. Full install, interleaved: ours, curl, aria2c.
  if (part_selected("install") || part_selected("present") || ours_alone()) {
    std::vector<double> ours;
    std::vector<double> curl;
    std::vector<double> aria2;
    std::vector<double> our_cpu;
    std::vector<double> curl_cpu;
    std::vector<double> server_cpu;  // this process while curl runs: the server alone
    std::size_t our_connections = 0;
    std::size_t curl_connections = 0;
    std::size_t aria2_connections = 0;
    const std::size_t install_rounds = part_selected("install") || ours_alone() ? rounds : 1;
    if (part_selected("install")) {
      std::printf("\nFull install of %zu files (%.1f MiB) over loopback TLS, 12 at a time\n",
                  world.game_file_urls.size(), mib);
      std::printf("  round      ours      curl    aria2c   ours/curl  ours/aria2c   (load)\n");
    }
    // A pass that is not counted, so that no client pays for the server's first reads
    // of the bodies from the disk.
    if (part_selected("install")) {
      const fs::path warm = work.root() / "warm-up";
      fs::create_directories(warm);
      run("cd " + quoted(warm) + " && curl -s --no-progress-meter --parallel --parallel-max 12 --cacert '" + ca +
          "' -K " + quoted(work.root() / "curl.txt"));
    }
    for (std::size_t round = 0; round < install_rounds; ++round) {
      installed = round_folder("ours", round);
      std::size_t before = world.server().connection_count();
      const double cpu_before = cpu_seconds(RUSAGE_SELF);
      auto start = Clock::now();
      const auto result = vesk::install::install_minecraft_fabric(world.client(), installed, true, world.sources());
      ours.push_back(seconds_since(start));
      our_cpu.push_back(cpu_seconds(RUSAGE_SELF) - cpu_before);  // the in-process server's share included
      our_connections = world.server().connection_count() - before;
      if (!result) {
        std::cerr << "installer: " << result.error() << "\n";
        return 1;
      }
      if (ours_alone()) {
        std::printf("  ours %.2f s, CPU %.2f s\n", ours.back(), our_cpu.back());
        continue;
      }
      if (!part_selected("install")) {
        break;
      }

      const fs::path curl_dir = round_folder("curl", round);
      fs::create_directories(curl_dir);
      before = world.server().connection_count();
      const double child_before = cpu_seconds(RUSAGE_CHILDREN);
      const double server_before = cpu_seconds(RUSAGE_SELF);
      start = Clock::now();
      const int curl_status = run("cd " + quoted(curl_dir) +
                                  " && curl -s --no-progress-meter --fail --parallel --parallel-max 12 --cacert '" +
                                  ca + "' -K " + quoted(work.root() / "curl.txt"));
      curl.push_back(seconds_since(start));
      curl_cpu.push_back(cpu_seconds(RUSAGE_CHILDREN) - child_before);
      server_cpu.push_back(cpu_seconds(RUSAGE_SELF) - server_before);
      curl_connections = world.server().connection_count() - before;

      if (std::getenv("VESK_BENCH_NO_ARIA2") != nullptr) {  // a quicker look while tuning; no verdict
        aria2.push_back(0);
        std::printf("  %5zu  %7.2f s %7.2f s   ours/curl %.2f\n", round + 1, ours.back(), curl.back(),
                    ours.back() / curl.back());
        continue;
      }
      const fs::path aria2_dir = round_folder("aria2", round);
      fs::create_directories(aria2_dir);
      before = world.server().connection_count();
      start = Clock::now();
      const int aria2_status = run(
          "aria2c -q -j12 -x1 --file-allocation=none --allow-overwrite=true --auto-file-renaming=false"
          " --ca-certificate='" +
          ca + "' --dir=" + quoted(aria2_dir) + " --input-file=" + quoted(work.root() / "aria2.txt"));
      aria2.push_back(seconds_since(start));
      aria2_connections = world.server().connection_count() - before;
      if (curl_status != 0 || aria2_status != 0) {
        std::printf("  (curl exit %d, aria2c exit %d)\n", curl_status, aria2_status);
      }
      std::printf("  %5zu  %7.2f s %7.2f s %7.2f s   %9.2f  %11.2f   ", round + 1, ours.back(), curl.back(),
                  aria2.back(), ours.back() / curl.back(), ours.back() / aria2.back());
      std::fflush(stdout);
      run("cut -d' ' -f1 /proc/loadavg");
    }
    if (part_selected("install")) {
      const double vs_curl = median(ratios(ours, curl));
      const double vs_aria2 = median(ratios(ours, aria2));
      std::printf("  median %6.2f s %7.2f s %7.2f s   %9.2f  %11.2f   (paired ratios: median of the rounds)\n",
                  median(ours), median(curl), median(aria2), vs_curl, vs_aria2);
      std::printf("  throughput (median): ours %.0f MiB/s, curl %.0f MiB/s, aria2c %.0f MiB/s\n", mib / median(ours),
                  mib / median(curl), mib / median(aria2));
      std::printf(
          "  CPU (median): ours %.2f s with the in-process server, curl %.2f s (client only);"
          " the server alone used %.2f s during curl's rounds\n",
          median(our_cpu), median(curl_cpu), median(server_cpu));
      std::printf("  TLS connections opened in the last round: ours %zu, curl %zu, aria2c %zu\n", our_connections,
                  curl_connections, aria2_connections);
      goals.push_back({"full install <= 1.0 x curl (median of paired rounds)", vs_curl, 1.0, true});
      goals.push_back({"full install <= 1.0 x aria2c (median of paired rounds)", vs_aria2, 1.0, true});
    }
  }

  // 2. Everything present: the second install and the launch plan against openssl.
  if (part_selected("present")) {
    const auto java_home = vesk::install::install_java_runtime(world.client(), work.root() / "java", world.sources());
    if (!java_home) {
      std::cerr << "java runtime: " << java_home.error() << "\n";
      return 1;
    }
    const std::string pass = openssl_pass(installed, work.root() / "files.list", 12);
    std::vector<double> second;
    std::vector<double> plan;
    std::vector<double> openssl;
    std::printf("\nEverything present (%s), page cache warm\n", "the installed folder above");
    std::printf("  round  second install  launch plan  openssl x12   second/openssl  plan/openssl\n");
    run(pass);  // warms the page cache for the first round
    for (std::size_t round = 0; round < rounds; ++round) {
      auto start = Clock::now();
      const int status = run(pass);
      openssl.push_back(seconds_since(start));
      start = Clock::now();
      const auto again = vesk::install::install_minecraft_fabric(world.client(), installed, true, world.sources());
      second.push_back(seconds_since(start));
      start = Clock::now();
      const auto built = vesk::install::build_launch_plan(
          vesk::install::LaunchPlanRequest{.ram_mb = 4096,
                                           .game_dir = installed,
                                           .shared_dir = installed,
                                           .java_home = *java_home,
                                           .mode = vesk::install::LaunchMode::Fabric,
                                           .pins = world.sources().pins});
      plan.push_back(seconds_since(start));
      if (!again || !built || status != 0) {
        std::cerr << "present: " << (again ? "" : again.error()) << " " << (built ? "" : built.error())
                  << " openssl exit " << status << "\n";
        return 1;
      }
      std::printf("  %5zu  %12.3f s  %9.3f s  %9.3f s   %14.2f  %12.2f\n", round + 1, second.back(), plan.back(),
                  openssl.back(), second.back() / openssl.back(), plan.back() / openssl.back());
    }
    const double second_ratio = median(ratios(second, openssl));
    const double plan_ratio = median(ratios(plan, openssl));
    std::printf("  median %11.3f s  %9.3f s  %9.3f s   %14.2f  %12.2f\n", median(second), median(plan), median(openssl),
                second_ratio, plan_ratio);
    goals.push_back({"second install <= 1.1 x openssl dgst in 12 processes", second_ratio, 1.1, true});
    goals.push_back({"launch plan <= 1.2 x openssl dgst in 12 processes", plan_ratio, 1.2, true});
  }

  // 3. Hashing: a 1 GiB file, the largest the installer accepts.
  if (part_selected("hash")) {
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
    std::printf("\nHashing 1 GiB (speed ratio = openssl time / ours)\n");
    for (const auto& [name, digest] :
         {std::pair<const char*, std::string>{"sha1", std::string(40, '0')}, {"sha256", std::string(64, '0')}}) {
      std::vector<double> ours;
      std::vector<double> openssl;
      for (std::size_t round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        const auto hash = vesk::install::hash_file_hex(
            vesk::install::FileHandle(::open(big.c_str(), O_RDONLY | O_CLOEXEC)), digest);
        ours.push_back(seconds_since(start));
        start = Clock::now();
        const int status = run(std::string("openssl dgst -") + name + " " + quoted(big) + " >/dev/null");
        openssl.push_back(seconds_since(start));
        if (!hash || status != 0) {
          std::cerr << "hashing failed\n";
          return 1;
        }
      }
      const double speed = median(ratios(openssl, ours));
      std::printf(
          "  %-6s hash_file_hex %s s | openssl %s s | median %.2f s vs %.2f s (%.0f vs %.0f MiB/s), speed %.2f\n", name,
          joined(ours, "%.2f").c_str(), joined(openssl, "%.2f").c_str(), median(ours), median(openssl),
          1024.0 / median(ours), 1024.0 / median(openssl), speed);
      goals.push_back({std::string("hashing ") + name + " >= 0.9 x openssl dgst speed", speed, 0.9, false});
    }
  }

  // 4. Memory: large bodies against a slow disk.
  if (part_selected("memory")) {
    std::mt19937_64 rng(11);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < 60; ++i) {
      std::string body(std::size_t{8} << 20, '\0');
      for (std::size_t at = 0; at + 8 <= body.size(); at += 8) {
        const std::uint64_t word = rng();
        std::memcpy(body.data() + at, &word, 8);
      }
      const std::string path = "/v1/objects/memory/" + std::to_string(i);
      const auto entry = world.add_file("piston-data.mojang.com", path, std::move(body));
      lines.push_back("memory/" + std::to_string(i) + " " + entry.at("url").get<std::string>() + " " +
                      entry.at("sha1").get<std::string>() + " " +
                      std::to_string(entry.at("size").get<std::uint64_t>()));
    }
    std::printf("\nMemory: 60 bodies of 8 MiB, 12 transfers, every write held 40 ms (a slow disk)\n");
    std::vector<double> peaks;
    for (std::size_t round = 0; round < rounds; ++round) {
      const fs::path job_file = work.root() / ("memory-job-" + std::to_string(round + 1));
      {
        std::ofstream job(job_file);
        job << world.server().port() << "\n" << ca << "\n" << round_folder("memory", round).string() << "\n";
        for (const auto& line : lines) {
          job << line << "\n";
        }
      }
      const auto [start_kib, peak_kib] = run_memory_job(job_file);
      if (start_kib < 0 || peak_kib < 0) {
        std::cerr << "memory: the job's download failed\n";
        return 1;
      }
      const double start_mib = static_cast<double>(start_kib) / 1024.0;
      const double peak_mib = static_cast<double>(peak_kib) / 1024.0;
      peaks.push_back(peak_mib - start_mib);
      std::printf("  %5zu  resident at the start %6.1f MiB, peak %6.1f MiB, growth %6.1f MiB\n", round + 1, start_mib,
                  peak_mib, peaks.back());
    }
    const double worst = *std::max_element(peaks.begin(), peaks.end());
    std::printf("  growth: median %.1f MiB, largest %.1f MiB\n", median(peaks), worst);
    goals.push_back({"peak resident growth <= 96 + 16 MiB (largest round, MiB)", worst, 112.0, true});
  }

  std::printf("\nGoals (%zu rounds%s)\n", rounds, rounds < 5 ? ", fewer than 5: indicative only" : "");
  bool all = !goals.empty();
  for (const auto& goal : goals) {
    const bool met = goal.met() && rounds >= 5;
    all = all && met;
    std::printf("  %-58s %.2f  %s\n", goal.what.c_str(), goal.value, goal.met() ? "met" : "MISSED");
  }
  std::printf("Load average at the end: ");
  std::fflush(stdout);
  run("cut -d' ' -f1-3 /proc/loadavg");
  std::printf("%s\n", all ? "All goals met." : "Not every goal met.");
  return 0;
}
