#include "install/parallel_digest.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

namespace vesk::install {

std::vector<bool> files_match_digests(std::span<const DigestCheck> checks, std::uint64_t limit,
                                      std::size_t max_threads) {
  // Bytes, not bits: each thread writes only the answers of the checks it took.
  std::vector<unsigned char> answers(checks.size(), 0);
  std::atomic<std::size_t> next{0};
  const auto drain = [&] {
    for (std::size_t i = next.fetch_add(1); i < checks.size(); i = next.fetch_add(1)) {
      const auto& check = checks[i];
      try {
        answers[i] = file_matches_digest(check.path, check.digest, check.size, limit) ? 1 : 0;
      } catch (...) {
        answers[i] = 0;  // out of memory for the read buffer: not proven, so not a match
      }
    }
  };
  const std::size_t helpers = std::min(checks.size(), std::max<std::size_t>(max_threads, 1)) - (checks.empty() ? 0 : 1);
  std::vector<std::jthread> threads;
  threads.reserve(helpers);
  try {
    for (std::size_t i = 0; i < helpers; ++i) {
      threads.emplace_back(drain);
    }
  } catch (...) {
    // Fewer helpers than wished: the caller's thread and those started do the rest.
  }
  drain();  // the caller's thread takes its share
  for (auto& thread : threads) {
    thread.join();
  }
  return {answers.begin(), answers.end()};
}

}  // namespace vesk::install
