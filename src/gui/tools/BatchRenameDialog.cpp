/*
 * Numbers and renames the files picked in a folder, and takes the last such run back. A chosen
 * folder is scanned into scannedFiles_ and list_; ShowList() copies list_ to the list box and
 * TakeSelection() copies the user's selection back. StartRename() checks the input, asks, and then
 * hands the worker its own copy of the parameters; RunRename() reports through RunBridge. Undo
 * uses the same worker with a journal. running_ is set before either job starts and falls in
 * WorkerFinished(); until then Escape and the close box request a stop instead of closing.
 */
#include "gui/tools/BatchRenameDialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "core/platform/Paths.h"
#include "core/platform/Strings.h"
#include "core/rename/RenameJournal.h"
#include "core/rename/RenamePreflight.h"
#include "core/rename/RenameRequest.h"
#include "core/rename/RenameUndo.h"
#include "core/rename/RenameWorker.h"
#include "gui/DialogLayout.h"
#include "gui/ScreenFit.h"

namespace orv::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The renames the question before a run lists; a box of more would not fit the screen.
constexpr size_t kPlanLinesShown = 12;

}  // namespace

// What the run loop sees of the dialog. Every call is carried out on the user-interface thread
// and is complete before the worker goes on; the name options come from the dialog's atomic
// copies, so reading them never waits.
class BatchRenameDialog::RunBridge : public RenameObserver, public Messages {
 public:
  // The bridge lives on the worker's stack for one run and borrows the dialog, which therefore has
  // to outlive the job; the dialog's destructor calls Abandon() for that.
  explicit RunBridge(BatchRenameDialog& dialog) : dialog_(dialog) {}

  void RunStarted(size_t count) override {
    dialog_.worker_.OnUiThread([&] { dialog_.RunStarted(count); });
  }
  RenameOptions CurrentOptions() override {
    return {dialog_.keepName_.load(), dialog_.atBeginning_.load()};
  }
  void ShowCurrent(const std::string& oldPath, const std::string& newPath) override {
    dialog_.worker_.OnUiThread([&] { dialog_.ShowCurrent(oldPath, newPath); });
  }
  void FileDone(size_t done, size_t count) override {
    dialog_.worker_.OnUiThread([&] { dialog_.FileDone(done, count); });
  }
  // Leaves the two path fields as they are, so the pair of names last shown stays visible after a
  // failure; RunEnded() clears them.
  void RunFailed() override {
    dialog_.worker_.OnUiThread([&] { dialog_.RunStopped(); });
  }
  void RunEnded() override {
    dialog_.worker_.OnUiThread([&] {
      dialog_.RunStopped();
      dialog_.oldPathEdit_->clear();
      dialog_.newPathEdit_->clear();
    });
  }
  void Refresh() override {
    dialog_.worker_.OnUiThread([&] { dialog_.RefreshAfterRun(); });
  }

  // The run's own questions come through here, since a QMessageBox may be used on the
  // user-interface thread only. The lambda writes to a local of the waiting worker, which is valid
  // because OnUiThread() returns after the lambda has run.
  MessageAnswer Show(const Message& message) override {
    MessageAnswer answer = MessageAnswer::Ok;
    dialog_.worker_.OnUiThread([&] { answer = dialog_.messages_.Show(message); });
    return answer;
  }

 private:
  BatchRenameDialog& dialog_;
};

BatchRenameDialog::BatchRenameDialog(Messages& messages, Desktop& desktop, Choosers& choosers,
                                     std::string journalDir, QWidget* parent)
    : QDialog(parent),
      messages_(messages),
      shell_(messages, desktop, choosers),
      journalDir_(std::move(journalDir)) {
  setObjectName(QString::number(kDialog));
  setWindowTitle(QStringLiteral("Batch Rename"));
  BuildLayout();
  FitToScreen(this);
}

BatchRenameDialog::~BatchRenameDialog() {
  // Only when the dialog is destroyed from outside during a run does this wait.
  worker_.Abandon();
}

void BatchRenameDialog::BuildLayout() {
  auto button = [this](const char* text, int id) {
    auto* b = Named(new QPushButton(QString::fromUtf8(text), this), id);
    // QDialog makes push buttons auto-default, so Enter would press the one with the focus; with
    // that off, Enter belongs to Rename, the default button made without this helper.
    b->setAutoDefault(false);
    return b;
  };

  // Directory row.
  directoryEdit_ = Named(new QLineEdit(this), kDirectoryEdit);
  // Typing is barred, so the folder changes through ChooseRenameDirectory(), which also scans it
  // and rebuilds the list.
  MakeReadOnly(directoryEdit_);
  QPushButton* browse = button("...", kBrowse);
  browse->setFixedWidth(browse->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 24);
  QPushButton* explorer = button("Open This Directory in File Manager", kExplorer);
  auto* directoryRow = new QGridLayout;
  directoryRow->addWidget(new QLabel(QStringLiteral("Directory:"), this), 0, 0);
  directoryRow->addWidget(directoryEdit_, 0, 1);
  directoryRow->addWidget(browse, 0, 2);
  directoryRow->addWidget(explorer, 1, 1, Qt::AlignLeft);
  directoryRow->setColumnStretch(1, 1);

  // Renaming options.
  auto* options = new QGroupBox(QStringLiteral("Renaming Options:"), this);
  keepNameButton_ =
      Named(new QRadioButton(QStringLiteral("Keep Existing File Name."), options), kKeepName);
  useNewNameButton_ =
      Named(new QRadioButton(QStringLiteral("Rename Using New File Name."), options), kUseNewName);
  newNameEdit_ = Named(new QLineEdit(options), kNewNameEdit);
  startEdit_ = Named(new QLineEdit(options), kStartEdit);
  startEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), startEdit_));
  startEdit_->setMaximumWidth(startEdit_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 +
                              12);
  atBeginningButton_ =
      Named(new QRadioButton(QStringLiteral("Begining of File Name."), options), kAtBeginning);
  atEndButton_ = Named(new QRadioButton(QStringLiteral("End of File Name."), options), kAtEnd);
  // Radio buttons with one parent exclude one another, so without the two groups the four buttons
  // in this box would allow a single choice between them.
  auto* nameGroup = new QButtonGroup(this);
  nameGroup->addButton(keepNameButton_);
  nameGroup->addButton(useNewNameButton_);
  auto* positionGroup = new QButtonGroup(this);
  positionGroup->addButton(atBeginningButton_);
  positionGroup->addButton(atEndButton_);
  // These calls come before the toggled signals are connected, so they do not set keepName_ or
  // atBeginning_. The starting values of both have to be false to agree with the buttons checked
  // here.
  useNewNameButton_->setChecked(true);
  atEndButton_->setChecked(true);

  auto* optionsLayout = new QGridLayout(options);
  optionsLayout->addWidget(keepNameButton_, 0, 0, 1, 3);
  optionsLayout->addWidget(useNewNameButton_, 1, 0, 1, 3);
  optionsLayout->addWidget(newNameEdit_, 2, 1, 1, 2);
  optionsLayout->addWidget(new QLabel(QStringLiteral("Starting #:"), options), 3, 0, 1, 2);
  optionsLayout->addWidget(startEdit_, 3, 2, Qt::AlignLeft);
  optionsLayout->addWidget(atBeginningButton_, 4, 0, 1, 3);
  optionsLayout->addWidget(atEndButton_, 5, 0, 1, 3);
  optionsLayout->setColumnMinimumWidth(0, 16);
  optionsLayout->setColumnStretch(2, 1);

  // Sort keys.
  auto* sort = new QGroupBox(QStringLiteral("Sort by"), this);
  sortNameButton_ = Named(new QRadioButton(QStringLiteral("Name"), sort), kSortName);
  sortDateButton_ = Named(new QRadioButton(QStringLiteral("Date"), sort), kSortDate);
  sortSizeButton_ = Named(new QRadioButton(QStringLiteral("Size"), sort), kSortSize);
  // CheckedSortKey() falls back to Name too. Choosing a key does nothing by itself; Resort or the
  // next rescan applies it.
  sortNameButton_->setChecked(true);
  QPushButton* resort = button("Resort", kResort);
  auto* sortLayout = new QHBoxLayout(sort);
  sortLayout->addWidget(sortNameButton_);
  sortLayout->addWidget(sortDateButton_);
  sortLayout->addWidget(sortSizeButton_);
  sortLayout->addStretch();
  sortLayout->addWidget(resort);

  // Progress of a run.
  oldPathEdit_ = Named(new QLineEdit(this), kOldPathEdit);
  newPathEdit_ = Named(new QLineEdit(this), kNewPathEdit);
  MakeReadOnly(oldPathEdit_);
  MakeReadOnly(newPathEdit_);
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("renameProgress"));
  progress_->setFormat(QStringLiteral("%v / %m"));
  progress_->setAccessibleName(QStringLiteral("Files Renamed"));
  ResetProgress();
  auto* progressLabel = new QLabel(QStringLiteral("Files Renamed:"), this);
  progressLabel->setBuddy(progress_);

  auto* left = new QVBoxLayout;
  left->addWidget(options);
  left->addWidget(sort);
  left->addWidget(new QLabel(QStringLiteral("Current File Being Renamed:"), this));
  left->addWidget(oldPathEdit_);
  left->addWidget(newPathEdit_);
  left->addWidget(progressLabel);
  left->addWidget(progress_);
  left->addStretch();

  // The file list with its move and selection buttons.
  listBox_ = Named(new QListWidget(this), kList);
  listBox_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  listBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  listBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  listBox_->setMinimumSize(220, 260);
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  const std::pair<const char*, int> moveButtons[] = {
      {"top", kTop}, {"up", kUp}, {"dn", kDown}, {"bot", kBottom}};
  // Runs parallel to moveButtons: entry i of both arrays makes one button, so the two must keep
  // the same order, and the loop bound of 4 must match their length.
  const RenameMoveKind kinds[] = {RenameMoveKind::Top, RenameMoveKind::Up, RenameMoveKind::Down,
                                  RenameMoveKind::Bottom};
  for (size_t i = 0; i < 4; ++i) {
    QPushButton* b = button(moveButtons[i].first, moveButtons[i].second);
    const RenameMoveKind kind = kinds[i];
    connect(b, &QPushButton::clicked, this, [this, kind] { Move(kind); });
    moves->addWidget(b);
  }
  moves->addStretch();
  QPushButton* selectAll = button("Select All", kSelectAll);
  QPushButton* clearAll = button("Clear All", kClearAll);
  auto* listRow = new QHBoxLayout;
  listRow->addWidget(listBox_, 1);
  listRow->addLayout(moves);
  auto* selectRow = new QHBoxLayout;
  selectRow->addWidget(selectAll);
  selectRow->addWidget(clearAll);
  selectRow->addStretch();
  auto* right = new QVBoxLayout;
  right->addWidget(new QLabel(QStringLiteral("Select Files to Rename:"), this));
  right->addLayout(listRow, 1);
  right->addLayout(selectRow);

  auto* middle = new QHBoxLayout;
  middle->addLayout(left);
  middle->addLayout(right, 1);

  // Commands.
  renameButton_ = Named(new QPushButton(QStringLiteral("Rename"), this), kRename);
  renameButton_->setDefault(true);
  closeButton_ = button("Close", kClose);
  cancelButton_ = button("Cancel", kCancel);
  cancelButton_->setEnabled(false);
  undoButton_ = button("Undo Last Run", kUndoLastRun);
  undoButton_->setEnabled(false);
  // "Undo Last Run" stands first in its row, so Tab reaches it before "Rename".
  QWidget::setTabOrder(clearAll, undoButton_);
  SetTabOrder({undoButton_, renameButton_, closeButton_, cancelButton_});
  auto* commands = new QHBoxLayout;
  commands->addWidget(undoButton_);
  commands->addStretch();
  commands->addWidget(renameButton_);
  commands->addWidget(closeButton_);
  commands->addWidget(cancelButton_);

  auto* top = new QVBoxLayout(this);
  top->addLayout(directoryRow);
  top->addLayout(middle, 1);
  top->addLayout(commands);

  SetToolTips(this,
              {{kBrowse, "Choose the folder whose files are renamed"},
               {kExplorer, "Open the folder in the file manager"},
               {kKeepName, "Each file keeps its name and gets its number: b.jpg becomes b1.jpg"},
               {kUseNewName, "Every file gets the name typed below and its number"},
               {kStartEdit, "The first file's number; empty starts at 1"},
               {kAtBeginning, "The number goes before the name: 1trip.jpg"},
               {kAtEnd, "The number goes after the name: trip1.jpg"},
               {kResort, "Sort the list again by the key chosen"},
               {kTop, "Move the selected files to the top of the list"},
               {kUp, "Move the selected files up one row"},
               {kDown, "Move the selected files down one row"},
               {kBottom, "Move the selected files to the bottom of the list"},
               {kUndoLastRun, "Give the files of the last run in this folder their old names back"},
               {kRename, "Rename the selected files, numbered from the top of the list down"},
               {kCancel, "Stop the run after the file being renamed"}});

  connect(browse, &QPushButton::clicked, this, &BatchRenameDialog::ChooseRenameDirectory);
  connect(explorer, &QPushButton::clicked, this, [this] { shell_.OpenInExplorer(batchDir_); });
  connect(resort, &QPushButton::clicked, this, &BatchRenameDialog::Resort);
  connect(selectAll, &QPushButton::clicked, this, [this] {
    list_.SelectAll();
    ShowList();
  });
  connect(clearAll, &QPushButton::clicked, this, [this] {
    list_.ClearAll();
    ShowList();
  });
  connect(listBox_, &QListWidget::itemSelectionChanged, this, &BatchRenameDialog::TakeSelection);
  // The group flips its two buttons together, so watching one is enough: checked means a new name,
  // hence keepName_ false. keepName_ and atBeginning_ are atomic because the worker reads them
  // through RunBridge.
  connect(useNewNameButton_, &QRadioButton::toggled, this, [this](bool checked) {
    newNameEdit_->setEnabled(checked);
    keepName_ = !checked;
  });
  connect(atBeginningButton_, &QRadioButton::toggled, this,
          [this](bool checked) { atBeginning_ = checked; });
  connect(renameButton_, &QPushButton::clicked, this, &BatchRenameDialog::StartRename);
  connect(closeButton_, &QPushButton::clicked, this, &BatchRenameDialog::CloseDialog);
  connect(cancelButton_, &QPushButton::clicked, this, &BatchRenameDialog::CancelRename);
  connect(undoButton_, &QPushButton::clicked, this, &BatchRenameDialog::UndoLastRun);
}

// Takes the directory text as well, so a slash that StartRename() removed from batchDir_ can come
// back here; comparisons with a run's folder strip it again.
void BatchRenameDialog::TakeValues() {
  batchDir_ = directoryEdit_->text().toStdString();
  newName_ = newNameEdit_->text().toStdString();
  startText_ = startEdit_->text().toStdString();
}

// Writes the three fields at once, so TakeValues() has to come first or text typed since its last
// call is lost.
void BatchRenameDialog::ShowValues() {
  directoryEdit_->setText(Q(batchDir_));
  newNameEdit_->setText(Q(newName_));
  startEdit_->setText(Q(startText_));
}

SortKey BatchRenameDialog::CheckedSortKey() const {
  if (sortDateButton_->isChecked())
    return SortKey::Date;
  if (sortSizeButton_->isChecked())
    return SortKey::Size;
  return SortKey::Name;
}

// Rebuilds the box from list_, row i for entry i. The scroll position is read before clear() and
// put back at the end, so a move or resort does not throw the view to the top.
void BatchRenameDialog::ShowList() {
  const int scroll = listBox_->verticalScrollBar()->value();
  // clear() and select() can make the box emit itemSelectionChanged; unguarded, TakeSelection()
  // would copy the half-built state over the flags in list_ before they are read below.
  showingList_ = true;
  listBox_->clear();
  for (size_t i = 0; i < list_.Count(); ++i)
    listBox_->addItem(Q(list_.Text(i)));
  // Gathered first and applied in one select() call, which signals once instead of once for each
  // selected row.
  QItemSelection selection;
  for (size_t i = 0; i < list_.Count(); ++i) {
    if (!list_.IsSelected(i))
      continue;
    const QModelIndex index = listBox_->model()->index(static_cast<int>(i), 0);
    selection.select(index, index);
  }
  listBox_->selectionModel()->select(selection, QItemSelectionModel::Select);
  showingList_ = false;
  listBox_->verticalScrollBar()->setValue(scroll);
}

void BatchRenameDialog::TakeSelection() {
  if (showingList_)
    return;
  for (int i = 0; i < listBox_->count(); ++i) {
    list_.SetSelected(static_cast<size_t>(i), listBox_->item(i)->isSelected());
  }
}

void BatchRenameDialog::ChooseRenameDirectory() {
  if (!shell_.BrowseForFolder("Select Folder Containing File to Rename", directoryEdit_, false)) {
    return;
  }
  // The old list goes before the scan, so a folder that cannot be read leaves an empty list and
  // not the files of the previous one.
  list_.Clear();
  ShowList();
  ResetProgress();
  // Before the scan because batchDir_ still holds the old folder, and before ShowValues() below,
  // which would otherwise overwrite a newly typed name or number.
  TakeValues();
  if (ScanDirectory(batchDir_, messages_, scannedFiles_)) {
    FillList(scannedFiles_, list_);
    ShowList();
  } else {
    batchDir_.clear();
    ShowValues();
  }
  UpdateUndoButton();
}

void BatchRenameDialog::Resort() {
  ResortFiles(scannedFiles_, CheckedSortKey(), list_);
  ShowList();
}

void BatchRenameDialog::Move(RenameMoveKind kind) {
  MoveSelected(list_, kind, messages_);
  ShowList();
}

void BatchRenameDialog::StartRename() {
  if (running_)
    return;
  TakeValues();
  // Cancel or Escape in an earlier job may have left the flag raised, and RunRename() gets this
  // same flag.
  worker_.stopFlag() = false;
  oldPathEdit_->clear();
  newPathEdit_->clear();

  const RenameRequestCheck check = CheckRenameRequest(
      {batchDir_, &list_, {!useNewNameButton_->isChecked(), atBeginning_.load()}, newName_},
      messages_);
  // Where the check names the directory or the new name as the cause, the focus goes to that field
  // so the user can mend it.
  if (!check.ok) {
    if (check.focus == RenameField::Directory)
      directoryEdit_->setFocus();
    else if (check.focus == RenameField::NewName)
      newNameEdit_->setFocus();
    return;
  }
  // "/pics/trip/" becomes "/pics/trip". runDir_ and the folder given to the run take this form,
  // and RefreshAfterRun() compares against it.
  RemoveOneTrailing(batchDir_, '/');
  firstNumber_ = FirstNumber(startText_);
  if (!BuildWorkList(list_, workFiles_, messages_))
    return;

  // The run works on this directory and new name even if the dialog's change meanwhile.
  RenameParams params;
  params.batchDir = batchDir_;
  params.newName = newName_;
  params.firstNumber = firstNumber_;
  params.workFiles = workFiles_;
  params.pause = pause_;
  params.journalDir = journalDir_;
  // A snapshot for the question and the clash check. The run does not get it: it asks
  // RunBridge::CurrentOptions(), which reads the atomics anew.
  const RenameOptions options{keepName_.load(), atBeginning_.load()};

  // The question shows what the run will do: the old and the new name of each file.
  Message question{
      MessageKind::Question,
      "Do you really want to continue with renaming the selected files in\n" + batchDir_ + "?",
      "Question", MessageIcon::Question, MessageButtons::YesNo};
  question.details = RenamePlanText(params, options, kPlanLinesShown);
  if (messages_.Show(question) != MessageAnswer::Yes)
    return;

  // Every clash the run would meet, before anything is renamed.
  const auto preflight = CheckRenamePlan(params, options);
  // No result from the check, or one without clashes, goes straight on; clashes bring a second
  // question. A No to either question returns before running_ is set, so no run state has to be
  // reset.
  if (preflight && !preflight->clashes.empty()) {
    if (messages_.Ask(PreflightQuestionText(*preflight), "Question", MessageIcon::Question,
                      MessageButtons::YesNo, true) != MessageAnswer::Yes) {
      return;
    }
  }
  runDir_ = batchDir_;
  // Set before the worker starts: Rename stays enabled until RunStarted() arrives, and in between
  // this flag is what turns a second click away.
  running_ = true;
  closeWhenDone_ = false;
  undoButton_->setEnabled(false);
  worker_.Start(
      [this, params = std::move(params)] {
        RunBridge bridge(*this);
        RunRename(params, bridge, bridge, worker_.stopFlag());
      },
      [this] { WorkerFinished(); });
}

// A request, not an end: running_ stays set until WorkerFinished(). An undo is not cut short by
// this, as its job is not given the stop flag.
void BatchRenameDialog::CancelRename() {
  worker_.RequestStop();
}

void BatchRenameDialog::reject() {
  if (running_) {
    CancelRename();
    return;
  }
  QDialog::reject();
}

void BatchRenameDialog::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    CancelRename();
    return;
  }
  QDialog::closeEvent(event);
}

void BatchRenameDialog::CloseDialog() {
  if (running_) {
    // The run has ended but its worker is still finishing; close once it has.
    closeWhenDone_ = true;
    return;
  }
  accept();
}

void BatchRenameDialog::ResetProgress() {
  // A range of 0 to 0 would turn the bar into a moving busy indicator, so an idle bar stands at 0
  // of 1.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  // No count to show outside the run it belongs to.
  progress_->setTextVisible(false);
}

void BatchRenameDialog::RunStarted(size_t count) {
  // Cancel is enabled here and in no other place, so it is available during a rename but not
  // during an undo, whose job sends no RunStarted().
  cancelButton_->setEnabled(true);
  closeButton_->setEnabled(false);
  renameButton_->setEnabled(false);
  progress_->setRange(0, static_cast<int>(count));
  progress_->setValue(0);
  progress_->setTextVisible(true);
}

void BatchRenameDialog::ShowCurrent(const std::string& oldPath, const std::string& newPath) {
  oldPathEdit_->setText(Q(oldPath));
  newPathEdit_->setText(Q(newPath));
}

void BatchRenameDialog::FileDone(size_t done, size_t) {
  progress_->setValue(static_cast<int>(done));
}

// Restores the buttons while the worker is still finishing. running_ and Undo are left to
// WorkerFinished(), so a click on Rename in between is turned away by StartRename().
void BatchRenameDialog::RunStopped() {
  cancelButton_->setEnabled(false);
  closeButton_->setEnabled(true);
  renameButton_->setEnabled(true);
}

// batchDir_ may carry a trailing slash again after TakeValues(); "/pics/trip/" and a runDir_ of
// "/pics/trip" have to count as the same folder.
void BatchRenameDialog::RefreshAfterRun() {
  // The user may have chosen another directory meanwhile; its list is left as it is.
  if (WithoutTrailingSlash(batchDir_) != runDir_)
    return;
  RescanList(runDir_);
}

void BatchRenameDialog::RescanList(const std::string& dir) {
  ScanDirectory(dir, messages_, scannedFiles_);
  ResortFiles(scannedFiles_, CheckedSortKey(), list_);
  ShowList();
}

void BatchRenameDialog::UpdateUndoButton() {
  bool canUndo = false;
  if (!running_ && !batchDir_.empty()) {
    const auto last = FindLastJournal(journalDir_, WithoutTrailingSlash(batchDir_));
    canUndo = last && CanUndo(*last);
  }
  undoButton_->setEnabled(canUndo);
}

void BatchRenameDialog::UndoLastRun() {
  if (running_ || batchDir_.empty())
    return;
  const std::string dir = WithoutTrailingSlash(batchDir_);
  // The journal is looked up and read again, since it may have changed after the button was
  // enabled. If it is gone, already undone or without renames, the button is brought up to date
  // and nothing is asked.
  const auto last = FindLastJournal(journalDir_, dir);
  const Result<JournalContents> contents = last ? ReadJournal(*last) : Fail("no run to undo");
  if (!contents || contents->undone || contents->renamed == 0) {
    UpdateUndoButton();
    return;
  }
  if (messages_.Ask(UndoQuestionText(dir, contents->renamed), "Question", MessageIcon::Question,
                    MessageButtons::YesNo, true) != MessageAnswer::Yes) {
    return;
  }
  running_ = true;
  closeWhenDone_ = false;
  undoButton_->setEnabled(false);
  // Disabled by hand, because an undo sends no RunStarted(); UndoFinished() enables both again.
  renameButton_->setEnabled(false);
  closeButton_->setEnabled(false);
  // Shared by the two closures: the worker fills it and the finish handler reads it, when this
  // function may long have returned and its locals are gone.
  auto result = std::make_shared<UndoResult>();
  worker_.Start([journal = *last, result] { *result = UndoJournal(journal); },
                [this, dir, result] { UndoFinished(dir, *result); });
}

// Three outcomes: an undo not applied is an error; one applied with no skipped file and no error
// is plain information; one applied with either of them is a warning.
void BatchRenameDialog::UndoFinished(const std::string& dir, const UndoResult& result) {
  renameButton_->setEnabled(true);
  closeButton_->setEnabled(true);
  if (!result.applied) {
    messages_.Error(UndoReportText(result), "Error", MessageIcon::Error);
  } else if (result.skipped.empty() && result.error.empty()) {
    messages_.Report(UndoReportText(result), kAppName, MessageIcon::Information);
  } else {
    messages_.Warn(UndoReportText(result), kAppName, MessageIcon::Warning);
  }
  RescanList(dir);
  // The progress of the run that was taken back belongs to it no more.
  ResetProgress();
  oldPathEdit_->clear();
  newPathEdit_->clear();
  // Last, because it may close the dialog. running_ thus stays set while the report box is open
  // and the list is read again.
  WorkerFinished();
}

// running_ falls first, as UpdateUndoButton() keeps the button off while it is set.
void BatchRenameDialog::WorkerFinished() {
  running_ = false;
  UpdateUndoButton();
  if (closeWhenDone_)
    accept();
}

}  // namespace orv::gui
