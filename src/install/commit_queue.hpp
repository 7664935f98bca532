#pragma once
// Verified bodies on their way to the disk, written by a few committer threads so that
// the transfer workers go straight on to their next file while the last one is flushed
// and renamed. A committer starts only when a body finds none idle (up to the given
// number), and all end in finish(). Each body is written with one immediate retry; a
// written body is counted in the install progress; a body that cannot be written sets the
// stop flag and is charged to the worker that fetched it. At a failure the bodies still
// waiting are dropped; those being written, and those of transfers that were running, are
// written. The queue is bounded by the bytes it holds.
// Thread-safe: workers push from several threads; finish() is called once, by the owner,
// after the last push.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace vesk::install {

// A flush mostly waits for the disk, so there are more committers than cores would suggest.
inline constexpr std::size_t committer_threads = 24;
inline constexpr std::uint64_t commit_queue_byte_budget = 96ull * 1024 * 1024;

// A verified body that still has to be written under its target name. `write` is called
// with false, and once more with true when the first write failed.
struct StagedBody {
  std::uint64_t bytes = 0;  // held in memory until written
  std::function<std::expected<void, std::string>(bool again)> write;
};

struct CommitFault {
  bool operator==(const CommitFault&) const = default;
};
// What the commits of one worker's items came to: fine, the first write error, or a fault.
using CommitOutcome = std::variant<std::monostate, std::string, CommitFault>;

class CommitQueue {
 public:
  struct Job {
    std::size_t worker = 0;             // which transfer worker fetched it
    std::string path;                   // the item's relative path, for the error text
    std::optional<std::uint64_t> size;  // the item's size, subtracted from the remaining bytes
    StagedBody body;
  };

  CommitQueue(std::size_t workers, std::atomic<bool>& stop, std::size_t threads = committer_threads,
              std::uint64_t byte_budget = commit_queue_byte_budget);
  ~CommitQueue();  // finish() when the owner did not
  CommitQueue(const CommitQueue&) = delete;
  CommitQueue& operator=(const CommitQueue&) = delete;

  // Waits while the queue is over its byte budget (never for an empty queue). Without a
  // committer thread the body is written on the caller's thread.
  void push(Job job);
  // Drops every body still waiting for a committer (after a failure: nothing more of the
  // batch is wanted than what is already under way).
  void drop_queued();
  // The committer threads started so far.
  [[nodiscard]] std::size_t started_threads();
  // Lets the committers write every queued body, joins them and answers each worker's outcome.
  [[nodiscard]] std::vector<CommitOutcome> finish();

 private:
  void drain();
  void write(Job& job);

  std::atomic<bool>& stop_;
  std::uint64_t budget_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<Job> jobs_;
  std::uint64_t queued_bytes_ = 0;
  std::size_t waiting_pushers_ = 0;
  std::size_t idle_committers_ = 0;
  std::size_t max_threads_;
  bool closed_ = false;
  std::vector<CommitOutcome> outcomes_;  // by worker, under mutex_
  std::vector<std::thread> threads_;
};

}  // namespace vesk::install
