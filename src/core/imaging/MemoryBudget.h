// Bounds the memory of the decodes in flight in one run: each photo's decode is charged what
// its header says it takes before it starts, and waits until that fits. One larger than the
// whole budget waits until it can have it all, so it is decoded alone.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace orv {

class MemoryBudget {
 public:
  explicit MemoryBudget(uint64_t limit) : limit_(limit) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  // A charge, given back when it goes.
  class Share {
   public:
    Share(MemoryBudget& budget, uint64_t bytes) : budget_(budget), bytes_(budget.Take(bytes)) {}
    ~Share() { budget_.Give(bytes_); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

   private:
    MemoryBudget& budget_;
    const uint64_t bytes_;
  };

 private:
  uint64_t Take(uint64_t bytes) {
    bytes = std::min(bytes, limit_);
    if (bytes == 0)
      return 0;
    std::unique_lock<std::mutex> guard(lock_);
    freed_.wait(guard, [&] { return used_ + bytes <= limit_; });
    used_ += bytes;
    return bytes;
  }
  void Give(uint64_t bytes) {
    if (bytes == 0)
      return;
    std::lock_guard<std::mutex> guard(lock_);
    used_ -= bytes;
    freed_.notify_all();
  }

  const uint64_t limit_;
  uint64_t used_ = 0;
  std::mutex lock_;
  std::condition_variable freed_;
};

}  // namespace orv
