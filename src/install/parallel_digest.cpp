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

std::string DigestAnswers::key(const std::filesystem::path& path, std::string_view digest,
                               std::optional<std::uint64_t> size) {
  std::string text = path.native();
  text += '\0';
  for (const char c : digest) {
    text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;  // digests compare without case
  }
  text += '\0';
  text += size ? std::to_string(*size) : std::string("-");
  return text;
}

void DigestAnswers::prepare(std::span<const DigestCheck> checks, std::uint64_t limit) {
  limit_ = limit;
  const auto answers = files_match_digests(checks, limit);
  answers_.reserve(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    answers_.emplace(key(checks[i].path, checks[i].digest, checks[i].size), answers[i]);
  }
}

bool DigestAnswers::matches(const std::filesystem::path& path, std::string_view digest,
                            std::optional<std::uint64_t> size) const {
  if (const auto found = answers_.find(key(path, digest, size)); found != answers_.end()) {
    return found->second;
  }
  return file_matches_digest(path, digest, size, limit_);
}

}  // namespace vesk::install
