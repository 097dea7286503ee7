// The Batch Rename dialog, 134: the user picks a directory, orders and selects its files, and
// starts a run that renames them into a numbered series on a worker thread. The list mirrors
// the core's list model; the run is the core's run loop, reaching this dialog only through
// blocking calls queued onto the user-interface thread.
#pragma once

#include <QDialog>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/rename/RenameListModel.h"
#include "core/rename/RenameNaming.h"
#include "core/rename/RenameScan.h"
#include "core/rename/RenameUndo.h"
#include "gui/Choosers.h"
#include "gui/shell/ShellTools.h"
#include "gui/tools/DialogWorker.h"

class QCloseEvent;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace orv::gui {

class BatchRenameDialog : public QDialog {
  Q_OBJECT

 public:
  // Runs keep their undo journals in `journalDir` (AppLocations::journalDir for the user's).
  BatchRenameDialog(Messages& messages, Desktop& desktop, Choosers& choosers,
                    std::string journalDir, QWidget* parent = nullptr);
  // Waits for a run that is still going (it is told to stop first).
  ~BatchRenameDialog() override;

  // The wait before each file of a run, so that a person can read the progress; 50 ms unless
  // changed.
  void SetRunPause(std::chrono::milliseconds pause) { pause_ = pause; }
  // True from the start of a run until its worker thread has ended.
  bool IsRunning() const { return running_; }
  const RenameListModel& list() const { return list_; }

  // Escape during a run is the cancel command: it asks the run to stop. Outside a run it
  // closes the dialog, as "Close" does.
  void reject() override;

 protected:
  // So does the close box.
  void closeEvent(QCloseEvent* event) override;

 private:
  enum Id {
    kDialog = 134,
    kDirectoryEdit = 1064,
    kBrowse = 1065,
    kNewNameEdit = 1066,
    kStartEdit = 1067,
    kSortName = 1068,
    kSortDate = 1069,
    kSortSize = 1070,
    kClose = 1072,
    kOldPathEdit = 1073,
    kNewPathEdit = 1074,
    kList = 1103,
    kUp = 1104,
    kDown = 1105,
    kKeepName = 1106,
    kUseNewName = 1107,
    kTop = 1108,
    kAtBeginning = 1109,
    kAtEnd = 1110,
    kBottom = 1111,
    kSelectAll = 1112,
    kClearAll = 1113,
    kResort = 1114,
    kExplorer = 1124,
    kUndoLastRun = 1125,
    kRename = 1,
    kCancel = 2,
  };

  class RunBridge;

  void BuildLayout();
  // The edits' texts into batchDir_, newName_ and startText_, and back.
  void TakeValues();
  void ShowValues();
  SortKey CheckedSortKey() const;
  // Shows the list model in the list control, keeping the scroll position.
  void ShowList();
  void TakeSelection();

  void ChooseRenameDirectory();
  void Resort();
  void Move(RenameMoveKind kind);
  void StartRename();
  void CancelRename();
  void CloseDialog();
  // Takes back the last run in batchDir_ from its journal, after asking. The files are renamed
  // back on the worker, as a run renames them; the window stays responsive meanwhile.
  void UndoLastRun();
  // On the user-interface thread once the undo's worker is done.
  void UndoFinished(const std::string& dir, const UndoResult& result);
  // "Undo Last Run" is enabled while no run goes on and the last run in batchDir_ can be
  // undone.
  void UpdateUndoButton();
  // Shows the directory's files as they now are, in the order of the checked sort key.
  void RescanList(const std::string& dir);

  // The progress bar as before any run: no count shown.
  void ResetProgress();
  // The worker's side, carried out on the user-interface thread through worker_.OnUiThread.
  void RunStarted(size_t count);
  void ShowCurrent(const std::string& oldPath, const std::string& newPath);
  void FileDone(size_t done, size_t count);
  void RunStopped();
  void RefreshAfterRun();
  void WorkerFinished();

  Messages& messages_;
  ShellTools shell_;

  std::string batchDir_;
  std::string journalDir_;
  std::string newName_;
  std::string startText_;
  int firstNumber_ = 1;
  std::vector<RenameEntry> scannedFiles_;
  std::vector<RenameEntry> workFiles_;
  RenameListModel list_;

  // The two name options as the worker reads them for each file; kept in step with the radio
  // buttons on the user-interface thread.
  std::atomic<bool> keepName_{false};
  std::atomic<bool> atBeginning_{false};

  std::chrono::milliseconds pause_{50};
  bool running_ = false;
  DialogWorker worker_{*this};
  // "Close" pressed while a finished run's worker was still ending.
  bool closeWhenDone_ = false;
  // The directory the current run renames in.
  std::string runDir_;
  bool showingList_ = false;

  QLineEdit* directoryEdit_ = nullptr;
  QLineEdit* newNameEdit_ = nullptr;
  QLineEdit* startEdit_ = nullptr;
  QLineEdit* oldPathEdit_ = nullptr;
  QLineEdit* newPathEdit_ = nullptr;
  QRadioButton* keepNameButton_ = nullptr;
  QRadioButton* useNewNameButton_ = nullptr;
  QRadioButton* atBeginningButton_ = nullptr;
  QRadioButton* atEndButton_ = nullptr;
  QRadioButton* sortNameButton_ = nullptr;
  QRadioButton* sortDateButton_ = nullptr;
  QRadioButton* sortSizeButton_ = nullptr;
  QListWidget* listBox_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* renameButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* undoButton_ = nullptr;
};

}  // namespace orv::gui
