// Waits in a test for what the user-interface thread will do: events are handled until
// `done()` holds. A worker reaches the dialog only through queued calls, and each wakes the
// loop, so no clock decides how long a run may take; a run that never ends is stopped by the
// test's own time limit.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>

namespace orv::test {

template <typename Done>
void HandleEventsUntil(Done done) {
  while (!done())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace orv::test
