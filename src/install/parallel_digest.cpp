#include "install/parallel_digest.hpp"

#include <algorithm>
#include <atomic>
#include <thread>

#include "routines/safe_join.hpp"

namespace vesk::install {

void for_each_index_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work,
                                std::size_t max_threads) {
  std::atomic<std::size_t> next{0};
  const auto drain = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
      work(i);
    }
  };
  const std::size_t helpers = count == 0 ? 0 : std::min(count, std::max<std::size_t>(max_threads, 1)) - 1;
  std::vector<std::jthread> threads;
  try {
    threads.reserve(helpers);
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
}

namespace {

bool matches_or_false(const std::filesystem::path& path, std::string_view digest, std::optional<std::uint64_t> size,
                      std::uint64_t limit) {
  try {
    return file_matches_digest(path, digest, size, limit);
  } catch (...) {
    return false;  // out of memory for the read buffer: not proven, so not a match
  }
}

}  // namespace

std::vector<bool> files_match_digests(std::span<const DigestCheck> checks, std::uint64_t limit,
                                      std::size_t max_threads) {
  // Bytes, not bits: each thread writes only the answers of the checks it took.
  std::vector<unsigned char> answers(checks.size(), 0);
  for_each_index_in_parallel(
      checks.size(),
      [&](std::size_t i) {
        answers[i] = matches_or_false(checks[i].path, checks[i].digest, checks[i].size, limit) ? 1 : 0;
      },
      max_threads);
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

void DigestAnswers::prepare(const std::filesystem::path& root, std::span<const RelativeDigestCheck> checks,
                            std::uint64_t limit) {
  root_ = root;
  limit_ = limit;
  struct Prepared {
    std::expected<std::filesystem::path, std::string> joined = std::unexpected(std::string());
    bool matches = false;
  };
  std::vector<Prepared> prepared(checks.size());
  for_each_index_in_parallel(checks.size(), [&](std::size_t i) {
    try {
      prepared[i].joined = routines::safe_join(root, checks[i].rel);
      if (prepared[i].joined) {
        prepared[i].matches = matches_or_false(*prepared[i].joined, checks[i].digest, checks[i].size, limit);
      }
    } catch (...) {
      prepared[i].joined = std::unexpected(std::string());  // not prepared: the walk joins it itself
    }
  });
  joins_.reserve(checks.size());
  answers_.reserve(checks.size());
  for (std::size_t i = 0; i < checks.size(); ++i) {
    if (!prepared[i].joined && prepared[i].joined.error().empty()) {
      continue;
    }
    if (prepared[i].joined) {
      answers_.emplace(key(*prepared[i].joined, checks[i].digest, checks[i].size), prepared[i].matches);
    }
    joins_.emplace(checks[i].rel, std::move(prepared[i].joined));
  }
}

std::expected<std::filesystem::path, std::string> DigestAnswers::join(const std::filesystem::path& root,
                                                                      std::string_view rel) const {
  if (root == root_) {
    if (const auto found = joins_.find(std::string(rel)); found != joins_.end()) {
      return found->second;
    }
  }
  return routines::safe_join(root, rel);
}

bool DigestAnswers::matches(const std::filesystem::path& path, std::string_view digest,
                            std::optional<std::uint64_t> size) const {
  if (const auto found = answers_.find(key(path, digest, size)); found != answers_.end()) {
    return found->second;
  }
  return file_matches_digest(path, digest, size, limit_);
}

}  // namespace vesk::install
