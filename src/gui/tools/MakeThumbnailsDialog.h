// The Make Thumbnails dialog, 140: makes the thumbnails of a folder of photos on a worker
// thread, with a progress bar, a Stop button, a grid of the thumbnails made and the failures
// listed with their reasons. The
// run is the core's; the worker reaches this dialog only through blocking calls queued onto
// the user-interface thread.
#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <string>

#include "core/imaging/ThumbnailJob.h"
#include "core/platform/Messages.h"
#include "gui/Choosers.h"
#include "gui/tools/DialogWorker.h"

class QCheckBox;
class QCloseEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orv::gui {

class MakeThumbnailsDialog : public QDialog {
  Q_OBJECT

 public:
  enum Id {
    kDialog = 140,
    kPhotosDir = 1128,
    kPhotosBrowse = 1129,
    kThumbDir = 1130,
    kThumbBrowse = 1131,
    kPrefix = 1132,
    kMaxWidth = 1133,
    kMaxHeight = 1134,
    kQuality = 1135,
    kForce = 1136,
    kProgress = 1137,
    kFailures = 1138,
    kUseInPaths = 1139,
    kStop = 1140,
    kSummary = 1141,
    kMade = 1142,
    kMaxMegapixels = 1143,
    kStart = 1,
    kClose = 2,
  };

  // The fields a run starts from; the thumbnails folder and prefix come from the Paths page,
  // the box from the cell size.
  struct Values {
    std::string photosDir;
    std::string thumbDir;
    std::string prefix;
    std::string maxWidth = "120";
    std::string maxHeight = "120";
  };
  // Receives the thumbnails folder and prefix of the last run for the Paths page.
  using UseInPaths = std::function<void(const std::string& thumbDir, const std::string& prefix)>;

  MakeThumbnailsDialog(Messages& messages, Choosers& choosers, const Values& values,
                       UseInPaths useInPaths, QWidget* parent = nullptr);
  // Waits for a run that is still going (it is told to stop first).
  ~MakeThumbnailsDialog() override;

  bool IsRunning() const { return running_; }
  const ThumbnailResult& lastResult() const { return lastResult_; }

  // Escape stops a run; it closes the dialog only when none is going.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class RunBridge;

  void BuildLayout();
  void ChooseFolder(QLineEdit* target, const char* title);
  void Start();
  void SetRunning(bool running);

  // The worker's side, carried out on the user-interface thread through worker_.OnUiThread.
  void RunStarted(const ThumbnailPlan& plan);
  void PhotoDone(const ThumbnailProgress& progress, const ThumbnailFailure* failure);
  void RunEnded(const ThumbnailResult& result);
  // Adds a thumbnail just made to the grid.
  void ShowMade(const PlannedThumbnail& photo, const std::string& thumbPath);
  void WorkerFinished();

  Messages& messages_;
  Choosers& choosers_;
  UseInPaths useInPaths_;

  bool running_ = false;
  // Loaded by the first run that has a thumbnail to make, not when the dialog opens.
  ImagingModule imaging_ = ImagingModule::ForThisProgram();
  DialogWorker worker_{*this};
  ThumbnailParams runParams_;
  ThumbnailResult lastResult_;

  QLineEdit* photosDir_ = nullptr;
  QLineEdit* thumbDir_ = nullptr;
  QLineEdit* prefix_ = nullptr;
  QLineEdit* maxWidth_ = nullptr;
  QLineEdit* maxHeight_ = nullptr;
  QLineEdit* quality_ = nullptr;
  QLineEdit* maxMegapixels_ = nullptr;
  QCheckBox* force_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* summary_ = nullptr;
  QListWidget* made_ = nullptr;
  QListWidget* failures_ = nullptr;
  QPushButton* useInPathsButton_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QPushButton* stopButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QList<QWidget*> fields_;
};

}  // namespace orv::gui
