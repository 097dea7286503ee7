/*
 * Guards libvips with two process-wide gates: a recursive lock around building and releasing
 * pipelines, and a turnstile that admits either many shared turns or one alone. A photo's turn
 * spans its whole attempt, with the lock taken briefly inside it.
 */
#include "core/imaging/VipsPipeline.h"

#include <condition_variable>
#include <mutex>
#include <string>

namespace orv {

namespace {

// Recursive: a reference let go while a pipeline is being built takes the lock again.
std::recursive_mutex& PipelineLock() {
  static std::recursive_mutex lock;
  return lock;
}

// A count, since builds nest: a VipsRef let go inside a build takes it from 1 to 2 and back, and
// the lock stays held.
thread_local int heldByThisThread = 0;

class Turns {
 public:
  void Enter(bool alone) {
    std::unique_lock<std::mutex> guard(lock_);
    if (alone) {
      ++waitingAlone_;
      changed_.wait(guard, [&] { return !alone_ && shared_ == 0; });
      --waitingAlone_;
      alone_ = true;
    } else {
      changed_.wait(guard, [&] { return !alone_ && waitingAlone_ == 0; });
      ++shared_;
    }
  }
  void Leave(bool alone) {
    std::lock_guard<std::mutex> guard(lock_);
    if (alone)
      alone_ = false;
    else
      --shared_;
    // Both kinds of turn wait here on different conditions, so waking just one could pick a thread
    // that still cannot enter.
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int shared_ = 0;
  int waitingAlone_ = 0;
  bool alone_ = false;
};

Turns& TheTurns() {
  static Turns turns;
  return turns;
}

}  // namespace

PipelineBuild::PipelineBuild() {
  PipelineLock().lock();
  ++heldByThisThread;
}

PipelineBuild::~PipelineBuild() {
  --heldByThisThread;
  PipelineLock().unlock();
}

bool InsidePipelineBuild() {
  return heldByThisThread > 0;
}

LibvipsTurn::LibvipsTurn(bool alone) : alone_(alone) {
  TheTurns().Enter(alone_);
  if (alone_)
    vips_error_clear();
}

LibvipsTurn::~LibvipsTurn() {
  TheTurns().Leave(alone_);
}

Failure LibvipsTurn::Failed(const char* fallback) {
  if (!alone_) {
    vips_error_clear();
    mustAsk_ = true;
    return Fail(fallback);
  }
  std::string text = vips_error_buffer();
  vips_error_clear();
  // The last line is the closest to the cause.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  // Trailing newlines must be gone by now, or this would find the final one and erase the whole
  // text.
  const size_t lastLine = text.rfind('\n');
  if (lastLine != std::string::npos)
    text.erase(0, lastLine + 1);
  return Fail(text.empty() ? std::string(fallback) : text);
}

}  // namespace orv
