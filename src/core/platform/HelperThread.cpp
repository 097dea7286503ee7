#include "core/platform/HelperThread.h"

#include <sched.h>

#include <system_error>

namespace orv {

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
