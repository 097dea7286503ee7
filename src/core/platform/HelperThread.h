// A thread that works beside a run on what the run hands it, with the lock and the signal the
// two share. The thread keeps a descriptor table of its own: while a process shares one table
// between threads, the system counts a reference on every look-up of a descriptor, and each
// rename of a run looks up its folder's twice. The table is a copy of the process's at the
// thread's start; the thread closes every descriptor in it before it ends, so that a file the
// run closed is closed for good (its locks free) once Stop returns.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace orv {

// The cores this process may run on (its CPU affinity, as taskset sets it), at least 1.
int UsableCores();

class HelperThread {
 public:
  HelperThread() = default;
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;
  ~HelperThread() { Stop(); }

  // Runs `loop` on the thread; false when the system gives no thread. `loop` returns once it
  // sees `quit`.
  bool Start(std::function<void()> loop);
  bool running() const { return thread_.joinable(); }
  // Sets `quit`, wakes the thread and waits for it to end.
  void Stop();

  std::mutex mutex;
  std::condition_variable wake;
  bool quit = false;  // under `mutex`

 private:
  std::thread thread_;
};

}  // namespace orv
