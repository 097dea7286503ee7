// The window of an Album View run, 150: the album's images are made on a worker thread with a
// progress bar (the count and the photo last done), the photos that could not be read listed
// with their reasons, and Stop. The run is the core's; the worker reaches this window only
// through blocking calls queued onto the user-interface thread.
#pragma once

#include <QDialog>
#include <optional>

#include "core/album/AlbumBuild.h"
#include "gui/tools/DialogWorker.h"

class QCloseEvent;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orv::gui {

class AlbumRunDialog : public QDialog {
  Q_OBJECT

 public:
  enum Id { kDialog = 150, kProgress = 1151, kPhoto = 1152, kFailures = 1153, kStop = 1154 };

  explicit AlbumRunDialog(AlbumParams params, QWidget* parent = nullptr);
  // Waits for a run that is still going (it is told to stop first).
  ~AlbumRunDialog() override;

  // Starts the run; the window closes itself when it is over.
  void Start();
  bool IsRunning() const { return running_; }
  // What the run came to, once it is over.
  const std::optional<Result<AlbumResult>>& outcome() const { return outcome_; }

  // Escape and the close box stop the run rather than leave it.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class RunBridge;

  void ImagesStarted(size_t toMake);
  void PhotoDone(const AlbumProgress& progress, const AlbumFailure* failure);

  AlbumParams params_;
  bool running_ = false;
  std::optional<Result<AlbumResult>> outcome_;
  DialogWorker worker_{*this};

  QLabel* photo_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QListWidget* failures_ = nullptr;
  QPushButton* stop_ = nullptr;
};

}  // namespace orv::gui
