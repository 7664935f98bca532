#include "install/body_budget.hpp"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace vesk::install {
namespace {

// Below this, the heap serves a body well; above it, pages of its own.
constexpr std::uint64_t mapped_from_bytes = std::uint64_t{1} << 20;

}  // namespace

BodyBuffer::BodyBuffer(BodyBuffer&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)),
      data_(std::exchange(other.data_, nullptr)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)),
      mapped_(other.mapped_) {}

BodyBuffer::~BodyBuffer() {
  if (data_ != nullptr) {
    if (mapped_) {
      ::munmap(data_, static_cast<std::size_t>(capacity_));
    } else {
      ::operator delete(data_);
    }
  }
  if (budget_ != nullptr) {
    budget_->give_back(capacity_);
  }
}

bool BodyBuffer::append(std::span<const std::uint8_t> chunk) {
  if (chunk.size() > capacity_ - size_) {
    return false;
  }
  if (!chunk.empty()) {
    std::memcpy(data_ + size_, chunk.data(), chunk.size());
    size_ += chunk.size();
  }
  return true;
}

std::optional<BodyBuffer> BodyBudget::try_take(std::uint64_t bytes) {
  std::uint64_t held = held_.load();
  do {
    if (bytes > limit_ || held > limit_ - bytes) {
      return std::nullopt;
    }
  } while (!held_.compare_exchange_weak(held, held + bytes));
  std::uint8_t* data = nullptr;
  const bool mapped = bytes >= mapped_from_bytes;
  if (mapped) {
    void* pages = ::mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
    data = pages == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(pages);
  } else if (bytes > 0) {
    data = static_cast<std::uint8_t*>(::operator new(static_cast<std::size_t>(bytes), std::nothrow));
  }
  if (data == nullptr && bytes > 0) {
    give_back(bytes);
    return std::nullopt;
  }
  return BodyBuffer(this, data, bytes, mapped);
}

}  // namespace vesk::install
