#include "core/platform/HelperThread.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace orv {

int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
}

namespace {

// Closes every descriptor of the calling thread's own table. Its copy of a descriptor keeps the
// file open, and a lock on it held, after the run closed its own; and the system may let a join
// return before it drops the table of the thread that ended. Without this, an undo right after
// a run could find the run's journal still locked.
void DropDescriptors() {
  if (::close_range(0, ~0U, 0) == 0)
    return;
  rlimit limit{};
  const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : 65536;
  for (rlim_t fd = 0; fd < most; ++fd)
    ::close(static_cast<int>(fd));
}

}  // namespace

bool HelperThread::Start(std::function<void()> loop) {
  if (running())
    return true;
  try {
    thread_ = std::thread([body = std::move(loop)] {
      const bool ownTable = ::unshare(CLONE_FILES) == 0;
      body();
      if (ownTable)
        DropDescriptors();
    });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void HelperThread::Stop() {
  if (!running())
    return;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    quit = true;
  }
  wake.notify_all();
  thread_.join();
}

}  // namespace orv
