// The worker thread of a tool dialog. The job runs off the user-interface thread and reaches the
// dialog only through OnUiThread, a blocking queued call, so each change it asks for is complete
// before it goes on; when the job is over, the thread is joined and `finished` runs on the
// dialog's thread. The dialog's destructor calls Abandon, so a job still going never outlives it.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>
#include <atomic>
#include <thread>
#include <utility>

namespace orv::gui {

class DialogWorker {
 public:
  explicit DialogWorker(QWidget& dialog) : dialog_(dialog) {}
  DialogWorker(const DialogWorker&) = delete;
  DialogWorker& operator=(const DialogWorker&) = delete;
  ~DialogWorker() { Join(); }

  // The flag the job watches; a stop asked for before Start still counts until it is cleared.
  std::atomic<bool>& stopFlag() { return stop_; }
  void RequestStop() { stop_ = true; }

  template <typename Job, typename Finished>
  void Start(Job job, Finished finished) {
    done_ = false;
    thread_ = std::thread([this, job = std::move(job), finished = std::move(finished)]() mutable {
      job();
      QMetaObject::invokeMethod(
          &dialog_,
          [this, finished = std::move(finished)]() mutable {
            Join();
            if (!tearingDown_)
              finished();
          },
          Qt::QueuedConnection);
      done_ = true;
    });
  }

  // Called only from the job: runs `work` on the user-interface thread and returns when it is
  // done; does nothing once the dialog is being destroyed.
  template <typename Work>
  void OnUiThread(Work&& work) {
    QMetaObject::invokeMethod(
        &dialog_,
        [this, &work] {
          if (!tearingDown_)
            work();
        },
        Qt::BlockingQueuedConnection);
  }

  // For the dialog's destructor: a job still going is told to stop, the dialog is hidden, the
  // job's remaining calls onto the user-interface thread do nothing, and it is waited for.
  void Abandon() {
    if (!thread_.joinable())
      return;
    tearingDown_ = true;
    stop_ = true;
    dialog_.hide();
    while (!done_.load())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Join();
  }

 private:
  void Join() {
    if (thread_.joinable())
      thread_.join();
  }

  QWidget& dialog_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  std::atomic<bool> tearingDown_{false};
};

}  // namespace orv::gui
