#include "core/platform/HelperThread.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace orv {
namespace {

// A run locks a file, starts its helper, closes the file and stops the helper: the lock is free
// the moment Stop returns, as an undo right after a run needs its journal to be. The helper's
// table held the file too; how soon the system drops an ended thread's table is a matter of
// timing, so the run is made many times.
TEST(HelperThread, AFileTheRunClosedIsClosedForGoodOnceTheHelperIsStopped) {
  test::TempDir dir;
  const std::string path = dir.Write("journal", "");
  for (int round = 0; round < 300; ++round) {
    const int held = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    HelperThread helper;
    bool started = false;
    std::condition_variable going;
    ASSERT_TRUE(helper.Start([&] {
      std::unique_lock<std::mutex> lock(helper.mutex);
      started = true;
      going.notify_one();
      helper.wake.wait(lock, [&] { return helper.quit; });
    }));
    {
      std::unique_lock<std::mutex> lock(helper.mutex);
      going.wait(lock, [&] { return started; });
    }
    ::close(held);
    helper.Stop();
    const int undo = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(undo, 0);
    const int locked = ::flock(undo, LOCK_EX | LOCK_NB);
    ::close(undo);
    ASSERT_EQ(locked, 0) << "still locked after round " << round;
  }
}

}  // namespace
}  // namespace orv
