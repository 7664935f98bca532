// Writes the same 4,000 bodies of 1-200 KiB into 256 folders on 12 threads, one way
// per run, in interleaved rounds (VESK_BENCH_ROUNDS, default 5), each round into fresh
// folders (removing files between rounds would slow down the next round's creates):
//   named+flush   ".poltaru-part-…" created new, written, fsync, rename (the installer's way)
//   tmpfile+flush O_TMPFILE in the folder, written, fsync, linkat onto the name
//   named         the same as named+flush without the fsync (what a flush costs)
//   plain         open the final name, write, close (what curl and aria2c do; the floor)
// Prints each round and the medians.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "install/download_file.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Body {
  std::string rel;
  std::vector<std::uint8_t> bytes;
};

bool write_all(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool named(const fs::path& target, const Body& body, vesk::install::FolderCache& folders) {
  return static_cast<bool>(vesk::install::commit_verified_body(target, body.bytes, folders));
}

bool named_no_flush(const fs::path& target, const Body& body, vesk::install::FolderCache& folders) {
  const auto parent = folders.parent_of(target);
  if (!parent) return false;
  auto temp = vesk::install::TempFile::create(*parent, vesk::install::download_temp_prefix);
  return temp && temp->write(body.bytes) && temp->commit(target);
}

bool tmpfile(const fs::path& target, const Body& body, vesk::install::FolderCache& folders) {
  const auto parent = folders.parent_of(target);
  if (!parent) return false;
  const int fd = ::open(parent->c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_all(fd, body.bytes) && ::fsync(fd) == 0 &&
                  ::linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0;
  ::close(fd);
  return ok;
}

bool plain(const fs::path& target, const Body& body, vesk::install::FolderCache& folders) {
  if (!folders.parent_of(target)) return false;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool ok = write_all(fd, body.bytes);
  ::close(fd);
  return ok;
}

using Way = bool (*)(const fs::path&, const Body&, vesk::install::FolderCache&);

// Batches of 64 per thread: written to named temporaries, one syncfs, then renamed.
double run_batched(const fs::path& root, const std::vector<Body>& bodies, std::size_t threads) {
  vesk::install::FolderCache folders;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto start = Clock::now();
  std::vector<std::jthread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      std::vector<std::pair<vesk::install::TempFile, fs::path>> batch;
      const auto flush = [&] {
        if (batch.empty()) return;
        const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || ::syncfs(fd) != 0) failed = true;
        if (fd >= 0) ::close(fd);
        for (auto& [temp, target] : batch) {
          if (!temp.commit(target)) failed = true;
        }
        batch.clear();
      };
      for (std::size_t i = next.fetch_add(1); i < bodies.size(); i = next.fetch_add(1)) {
        const fs::path target = root / bodies[i].rel;
        const auto parent = folders.parent_of(target);
        auto temp = parent ? vesk::install::TempFile::create(*parent, vesk::install::download_temp_prefix)
                           : std::unexpected(std::string("no folder"));
        if (!temp || !temp->write(bodies[i].bytes)) {
          failed = true;
          continue;
        }
        batch.emplace_back(std::move(*temp), target);
        if (batch.size() >= 64) flush();
      }
      flush();
    });
  }
  workers.clear();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return failed ? -seconds : seconds;
}

double run_way(Way way, const fs::path& root, const std::vector<Body>& bodies, std::size_t threads) {
  vesk::install::FolderCache folders;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const auto start = Clock::now();
  std::vector<std::jthread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      for (std::size_t i = next.fetch_add(1); i < bodies.size(); i = next.fetch_add(1)) {
        if (!way(root / bodies[i].rel, bodies[i], folders)) failed = true;
      }
    });
  }
  workers.clear();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return failed ? -seconds : seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main() {
  const char* rounds_text = std::getenv("VESK_BENCH_ROUNDS");
  const std::size_t rounds = std::max<std::size_t>(rounds_text ? std::strtoull(rounds_text, nullptr, 10) : 5, 1);
  const fs::path root = fs::temp_directory_path() / ("vesk-commit-bench-" + std::to_string(::getpid()));
  std::mt19937 rng(11);
  std::vector<Body> bodies(4000);
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%02zx/%08zx", i % 256, i);
    bodies[i].rel = name;
    bodies[i].bytes.resize(1024 + rng() % (199 * 1024));
    for (auto& byte : bodies[i].bytes) byte = static_cast<std::uint8_t>(rng());
    total += bodies[i].bytes.size();
  }
  const std::pair<const char*, Way> ways[] = {
      {"named+flush", named}, {"tmpfile+flush", tmpfile}, {"named", named_no_flush}, {"plain", plain}};
  std::printf("%zu bodies, %.1f MiB, 256 folders, 12 threads, %zu rounds\n", bodies.size(),
              static_cast<double>(total) / 1048576.0, rounds);
  std::vector<std::vector<double>> times(std::size(ways) + 2);
  for (std::size_t round = 0; round < rounds; ++round) {
    std::printf("  round %zu:", round + 1);
    for (std::size_t w = 0; w < std::size(ways); ++w) {
      const fs::path folder = root / (std::string(ways[w].first) + "-" + std::to_string(round));
      const double seconds = run_way(ways[w].second, folder, bodies, 12);
      times[w].push_back(seconds < 0 ? -seconds : seconds);
      std::printf("  %s %.3f s%s", ways[w].first, seconds < 0 ? -seconds : seconds, seconds < 0 ? " (FAILED)" : "");
      std::fflush(stdout);
    }
    for (const std::size_t threads : {std::size_t{32}}) {
      const double seconds = run_way(named, root / ("named32-" + std::to_string(round)), bodies, threads);
      times[std::size(ways)].push_back(std::abs(seconds));
      std::printf("  named+flush x32 %.3f s", std::abs(seconds));
    }
    const double batched = run_batched(root / ("batched-" + std::to_string(round)), bodies, 12);
    times[std::size(ways) + 1].push_back(std::abs(batched));
    std::printf("  named+syncfs/64 %.3f s%s", std::abs(batched), batched < 0 ? " (FAILED)" : "");
    std::printf("\n");
  }
  std::printf("medians:");
  for (std::size_t w = 0; w < std::size(ways); ++w) std::printf("  %s %.3f s", ways[w].first, median(times[w]));
  std::printf("  named+flush x32 %.3f s  named+syncfs/64 %.3f s", median(times[std::size(ways)]),
              median(times[std::size(ways) + 1]));
  std::printf("\n  tmpfile+flush / named+flush = %.2f\n", median(times[1]) / median(times[0]));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
