// Runs the calling thread, and every thread it starts, on a single CPU while it lives, as under
// `taskset -c N`: work that sizes itself by the cores it may use takes its one-core path.
#pragma once

#include <sched.h>

namespace orv::test {

class OnOneCpu {
 public:
  OnOneCpu() {
    CPU_ZERO(&saved_);
    restore_ = ::sched_getaffinity(0, sizeof saved_, &saved_) == 0;
    const int cpu = ::sched_getcpu();
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu < 0 ? 0 : cpu, &one);
    ::sched_setaffinity(0, sizeof one, &one);
  }
  ~OnOneCpu() {
    if (restore_)
      ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  OnOneCpu(const OnOneCpu&) = delete;
  OnOneCpu& operator=(const OnOneCpu&) = delete;

 private:
  cpu_set_t saved_;
  bool restore_ = false;
};

}  // namespace orv::test
