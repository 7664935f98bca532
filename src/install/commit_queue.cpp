#include "install/commit_queue.hpp"

#include "install/install_progress.hpp"

namespace vesk::install {

CommitQueue::CommitQueue(std::size_t workers, std::atomic<bool>& stop, std::size_t threads, std::uint64_t byte_budget)
    : stop_(stop), budget_(byte_budget), max_threads_(threads), outcomes_(workers) {}

CommitQueue::~CommitQueue() { (void)finish(); }

void CommitQueue::push(Job job) {
  std::unique_lock lock(mutex_);
  // A committer more when the bodies waiting would outnumber those idle.
  if (jobs_.size() + 1 > idle_committers_ && threads_.size() < max_threads_) {
    try {
      threads_.emplace_back([this] { drain(); });
    } catch (...) {
      max_threads_ = threads_.size();  // no more: those started do the work
    }
  }
  if (threads_.empty()) {
    lock.unlock();
    write(job);
    return;
  }
  ++waiting_pushers_;
  room_.wait(lock, [&] { return queued_bytes_ == 0 || queued_bytes_ + job.body.bytes <= budget_; });
  --waiting_pushers_;
  queued_bytes_ += job.body.bytes;
  jobs_.push_back(std::move(job));
  lock.unlock();  // the committer woken must not find the lock still held
  work_.notify_one();
}

void CommitQueue::drop_queued() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    for (const auto& job : jobs_) {
      queued_bytes_ -= job.body.bytes;
    }
    dropped.swap(jobs_);
  }
  room_.notify_all();
}  // their memory goes here, outside the lock

std::size_t CommitQueue::started_threads() {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

std::vector<CommitOutcome> CommitQueue::finish() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  work_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
  std::lock_guard lock(mutex_);
  return outcomes_;
}

void CommitQueue::drain() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ++idle_committers_;
      work_.wait(lock, [&] { return closed_ || !jobs_.empty(); });
      --idle_committers_;
      if (jobs_.empty()) {
        return;  // closed and drained
      }
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    const std::uint64_t bytes = job.body.bytes;
    write(job);
    job = Job{};  // the body's memory goes before there is room for the next one
    bool pushers_waiting = false;
    {
      std::lock_guard lock(mutex_);
      queued_bytes_ -= bytes;
      pushers_waiting = waiting_pushers_ > 0;
    }
    if (pushers_waiting) {
      room_.notify_all();
    }
  }
}

void CommitQueue::write(Job& job) {
  CommitOutcome failure;
  try {
    auto written = job.body.write(false);
    if (!written) {
      written = job.body.write(true);
    }
    if (written) {
      subtract_remaining_bytes(job.size);
      tick_install_progress();
      return;
    }
    failure = job.path + " · " + written.error();
  } catch (...) {
    failure = CommitFault{};
  }
  stop_.store(true);
  drop_queued();
  std::lock_guard lock(mutex_);
  if (job.worker < outcomes_.size() && std::holds_alternative<std::monostate>(outcomes_[job.worker])) {
    outcomes_[job.worker] = std::move(failure);
  }
}

}  // namespace vesk::install
