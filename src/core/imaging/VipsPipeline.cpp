#include "core/imaging/VipsPipeline.h"

#include <mutex>

namespace orv {

namespace {

// Recursive: a reference let go while a pipeline is being built takes the lock again.
std::recursive_mutex& PipelineLock() {
  static std::recursive_mutex lock;
  return lock;
}

thread_local int heldByThisThread = 0;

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

}  // namespace orv
