#include "core/platform/HelperThread.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace orv {

int UsableCores() {
  cpu_set_t cores;
  CPU_ZERO(&cores);
  return ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? std::max(1, CPU_COUNT(&cores)) : 1;
}

bool HelperThread::Start(std::function<void()> loop) {
  if (running())
    return true;
  try {
    thread_ = std::thread([body = std::move(loop)] {
      ::unshare(CLONE_FILES);
      body();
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
