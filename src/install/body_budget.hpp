#pragma once
// The memory that the bodies of one batch of downloads may hold together: every body kept in
// memory counts from the moment its transfer starts until it is written (received, waiting
// for a committer, being written). A transfer that cannot take its body's size at once does
// not wait for room: it streams through a temporary file instead. Thread-safe.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vesk::install {

inline constexpr std::uint64_t body_memory_budget = std::uint64_t{96} * 1024 * 1024;

class BodyBudget;

// Room for one body, taken from a budget and given back when the buffer goes. Large bodies get
// pages of their own, so that their memory returns to the system at once instead of staying in
// one thread's heap. Move-only; filled by one thread, then read by one thread at a time.
class BodyBuffer {
 public:
  BodyBuffer(BodyBuffer&& other) noexcept;
  BodyBuffer& operator=(BodyBuffer&&) = delete;
  BodyBuffer(const BodyBuffer&) = delete;
  BodyBuffer& operator=(const BodyBuffer&) = delete;
  ~BodyBuffer();

  // False (and nothing kept) when the bytes would pass the room taken.
  [[nodiscard]] bool append(std::span<const std::uint8_t> chunk);
  [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data_, size_}; }
  [[nodiscard]] std::uint64_t capacity() const { return capacity_; }

 private:
  friend class BodyBudget;
  BodyBuffer(BodyBudget* budget, std::uint8_t* data, std::uint64_t capacity, bool mapped)
      : budget_(budget), data_(data), capacity_(capacity), mapped_(mapped) {}

  BodyBudget* budget_;
  std::uint8_t* data_;
  std::uint64_t capacity_;
  std::uint64_t size_ = 0;
  bool mapped_;
};

class BodyBudget {
 public:
  explicit BodyBudget(std::uint64_t limit = body_memory_budget) : limit_(limit) {}
  BodyBudget(const BodyBudget&) = delete;
  BodyBudget& operator=(const BodyBudget&) = delete;

  // A buffer for `bytes`, or none when they do not fit in what is left now (or the memory
  // cannot be had). Never waits.
  [[nodiscard]] std::optional<BodyBuffer> try_take(std::uint64_t bytes);
  // What the buffers alive hold now.
  [[nodiscard]] std::uint64_t held() const { return held_.load(); }
  [[nodiscard]] std::uint64_t limit() const { return limit_; }

 private:
  friend class BodyBuffer;
  void give_back(std::uint64_t bytes) { held_.fetch_sub(bytes); }

  const std::uint64_t limit_;
  std::atomic<std::uint64_t> held_{0};
};

}  // namespace vesk::install
