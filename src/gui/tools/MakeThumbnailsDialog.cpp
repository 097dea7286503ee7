/*
 * Runs thumbnail making from a dialog while the window stays responsive. Start reads the fields
 * into parameters, checks them and hands a job to worker_; the job plans the thumbnails, makes
 * them, and reports through RunBridge, whose calls wait for the user-interface thread to update
 * the progress bar, the previews and the failure list. running_ is set before the job starts and
 * cleared once its thread has been joined; in between the fields are locked, and Escape or the
 * close box merely asks the run to stop. The parameters of the last accepted start stay in
 * runParams_, so that they can be handed on after the fields have changed.
 */
#include "gui/tools/MakeThumbnailsDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "core/platform/Strings.h"
#include "gui/DialogLayout.h"
#include "gui/FileDrops.h"
#include "gui/ScreenFit.h"
#include "gui/shell/ShellTools.h"

namespace orv::gui {

namespace {

// fromStdString reads the bytes as UTF-8, and toStdString in Start writes UTF-8 back, so names
// with accents survive the round trip.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The side of a thumbnail in the grid of those made, and how many of the newest it holds.
constexpr int kPreviewSide = 56;
constexpr int kPreviewsKept = 400;

}  // namespace

// What the run sees of the dialog. Every call is carried out on the user-interface thread and
// is complete before the run goes on.
class MakeThumbnailsDialog::RunBridge : public ThumbnailObserver {
 public:
  explicit RunBridge(MakeThumbnailsDialog& dialog) : dialog_(dialog) {}
  // Capturing by reference is sound here and in the calls below because OnUiThread blocks: the
  // arguments need to live only until the call returns. With a non-blocking queue they would
  // dangle.
  void RunStarted(const ThumbnailPlan& plan) override {
    dialog_.worker_.OnUiThread([&] { dialog_.RunStarted(plan); });
  }
  // A null `failure` means the photo did not fail; the pointer is passed on as it is and not kept.
  void PhotoDone(const ThumbnailProgress& progress, const ThumbnailFailure* failure) override {
    dialog_.worker_.OnUiThread([&] { dialog_.PhotoDone(progress, failure); });
  }
  void RunEnded(const ThumbnailResult& result) override {
    dialog_.worker_.OnUiThread([&] { dialog_.RunEnded(result); });
  }
  // Not part of the observer interface: the job calls it when planning fails, and then
  // RunThumbnails is not called at all. It therefore clears the "Looking at the photos..." text
  // itself; WorkerFinished still follows and unlocks the dialog.
  void PlanFailed(const std::string& error) {
    dialog_.worker_.OnUiThread([&] {
      dialog_.messages_.Error(error, "Error", MessageIcon::Error);
      dialog_.summary_->clear();
    });
  }

 private:
  MakeThumbnailsDialog& dialog_;
};

MakeThumbnailsDialog::MakeThumbnailsDialog(Messages& messages, Choosers& choosers,
                                           const Values& values, UseInPaths useInPaths,
                                           QWidget* parent)
    : QDialog(parent),
      messages_(messages),
      choosers_(choosers),
      useInPaths_(std::move(useInPaths)) {
  setObjectName(QString::number(kDialog));
  setWindowTitle(QStringLiteral("Make Thumbnails"));
  // Creates the widgets that the lines below fill in, so it has to come first. Quality and the
  // megapixel limit are not among the values passed in; they keep the defaults set there.
  BuildLayout();
  FitToScreen(this);
  photosDir_->setText(Q(values.photosDir));
  thumbDir_->setText(Q(values.thumbDir));
  prefix_->setText(Q(values.prefix));
  maxWidth_->setText(Q(values.maxWidth));
  maxHeight_->setText(Q(values.maxHeight));
}

// Abandon has to run in the destructor's body, while the members the job works with, such as
// imaging_ and worker_, still exist.
MakeThumbnailsDialog::~MakeThumbnailsDialog() {
  // Only when the dialog is destroyed from outside during a run does this wait.
  worker_.Abandon();
}

void MakeThumbnailsDialog::BuildLayout() {
  auto button = [this](const char* text, int id) {
    auto* b = Named(new QPushButton(QString::fromUtf8(text), this), id);
    // Push buttons in a QDialog are auto-default, so Enter would press whichever has the focus or
    // comes next; turning that off leaves Enter to Start.
    b->setAutoDefault(false);
    return b;
  };
  auto digits = [this](int id, int maxLength) {
    auto* edit = Named(new QLineEdit(this), id);
    // The pattern lets nothing but digits be typed, so no minus sign reaches Atoi, but it accepts
    // an empty field too. Ranges are left to CheckThumbnailParams.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    edit->setMaxLength(maxLength);
    // Room for eight zeros and a margin: with digits 10 pixels wide, 10 * 8 + 12 = 92 pixels.
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 8 + 12);
    return edit;
  };

  photosDir_ = Named(new QLineEdit(this), kPhotosDir);
  thumbDir_ = Named(new QLineEdit(this), kThumbDir);
  QPushButton* photosBrowse = button("...", kPhotosBrowse);
  QPushButton* thumbBrowse = button("...", kThumbBrowse);
  prefix_ = Named(new QLineEdit(this), kPrefix);
  prefix_->setMaxLength(12);
  maxWidth_ = digits(kMaxWidth, 5);
  maxHeight_ = digits(kMaxHeight, 5);
  quality_ = digits(kQuality, 3);
  quality_->setText(QStringLiteral("85"));
  maxMegapixels_ = digits(kMaxMegapixels, 4);
  // The limit is kept in pixels but shown in millions, rounded down by the integer division; Start
  // multiplies by the same 1000000.
  maxMegapixels_->setText(QString::number(kDefaultMaxPixels / 1000000));
  maxMegapixels_->setToolTip(
      QStringLiteral("Larger photos are refused before they are read, so that no photo can take "
                     "all the memory"));
  force_ = Named(new QCheckBox(QStringLiteral("Make again when up to date"), this), kForce);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("Photos folder:"), this), 0, 0);
  fields->addWidget(photosDir_, 0, 1, 1, 3);
  fields->addWidget(photosBrowse, 0, 4);
  fields->addWidget(new QLabel(QStringLiteral("Thumbnails folder:"), this), 1, 0);
  fields->addWidget(thumbDir_, 1, 1, 1, 3);
  fields->addWidget(thumbBrowse, 1, 4);
  fields->addWidget(new QLabel(QStringLiteral("Thumbnail prefix:"), this), 2, 0);
  fields->addWidget(prefix_, 2, 1);
  fields->addWidget(new QLabel(QStringLiteral("Maximum width:"), this), 3, 0);
  fields->addWidget(maxWidth_, 3, 1);
  fields->addWidget(new QLabel(QStringLiteral("Maximum height:"), this), 3, 2);
  fields->addWidget(maxHeight_, 3, 3);
  fields->addWidget(new QLabel(QStringLiteral("JPEG quality:"), this), 4, 0);
  fields->addWidget(quality_, 4, 1);
  fields->addWidget(new QLabel(QStringLiteral("Largest photo (megapixels):"), this), 4, 2);
  fields->addWidget(maxMegapixels_, 4, 3);
  fields->addWidget(force_, 5, 0, 1, 4);
  fields->setColumnStretch(3, 1);

  progress_ = Named(new QProgressBar(this), kProgress);
  // A range of 0 to 0 would make Qt show a moving busy bar; 0 to 1 at value 0 shows an empty one.
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setFormat(QStringLiteral("%v / %m"));
  progress_->setTextVisible(false);
  summary_ = Named(new QLabel(this), kSummary);
  // The thumbnails as they are made, small, side by side.
  made_ = Named(new QListWidget(this), kMade);
  made_->setViewMode(QListView::IconMode);
  made_->setIconSize(QSize(kPreviewSide, kPreviewSide));
  made_->setGridSize(QSize(kPreviewSide + 8, kPreviewSide + 8));
  made_->setResizeMode(QListView::Adjust);
  made_->setMovement(QListView::Static);
  made_->setUniformItemSizes(true);
  made_->setSelectionMode(QAbstractItemView::NoSelection);
  made_->setMinimumSize(kPreviewSide * 3, kPreviewSide + 16);
  failures_ = Named(new QListWidget(this), kFailures);
  failures_->setMinimumSize(160, kPreviewSide + 16);
  useInPathsButton_ = button("Use in Paths Page", kUseInPaths);
  useInPathsButton_->setEnabled(false);
  useInPathsButton_->setToolTip(
      QStringLiteral("Put the thumbnails folder and prefix of this run into the Paths page"));

  startButton_ = Named(new QPushButton(QStringLiteral("Start"), this), kStart);
  startButton_->setDefault(true);
  stopButton_ = button("Stop", kStop);
  stopButton_->setEnabled(false);
  closeButton_ = button("Close", kClose);
  auto* commands = new QHBoxLayout;
  commands->addWidget(useInPathsButton_);
  commands->addStretch();
  commands->addWidget(startButton_);
  commands->addWidget(stopButton_);
  commands->addWidget(closeButton_);

  auto* results = new QGridLayout;
  results->addWidget(new QLabel(QStringLiteral("Thumbnails made:"), this), 0, 0);
  results->addWidget(new QLabel(QStringLiteral("Photos that failed:"), this), 0, 1);
  results->addWidget(made_, 1, 0);
  results->addWidget(failures_, 1, 1);
  results->setColumnStretch(0, 2);
  results->setColumnStretch(1, 1);
  results->setRowStretch(1, 1);

  auto* top = new QVBoxLayout(this);
  top->addLayout(fields);
  top->addWidget(progress_);
  top->addWidget(summary_);
  top->addLayout(results, 1);
  top->addLayout(commands);

  // The widgets SetRunning locks during a run. A new input belongs in this list too, or it stays
  // editable while a run goes on.
  fields_ = {photosDir_, thumbDir_,  photosBrowse, thumbBrowse,    prefix_,
             maxWidth_,  maxHeight_, quality_,     maxMegapixels_, force_};
  // Each folder's "..." right after its field, as they stand.
  SetTabOrder({photosDir_, photosBrowse, thumbDir_, thumbBrowse, prefix_});

  AcceptFolderDrops(photosDir_);
  AcceptFolderDrops(thumbDir_);
  SetToolTips(
      this, {{kPhotosBrowse, "Choose the folder of the photos"},
             {kThumbBrowse, "Choose the folder for the thumbnails"},
             {kPrefix, "The start of every thumbnail's name: tn_ makes tn_beach.jpg of beach.jpg"},
             {kMaxWidth, "No thumbnail is wider, in pixels; the photo's shape is kept"},
             {kMaxHeight, "No thumbnail is higher, in pixels; the photo's shape is kept"},
             {kQuality, "The JPEG quality of the thumbnails, from 1 to 100"}});

  connect(photosBrowse, &QPushButton::clicked, this,
          [this] { ChooseFolder(photosDir_, "Select the Folder of the Photos"); });
  connect(thumbBrowse, &QPushButton::clicked, this,
          [this] { ChooseFolder(thumbDir_, "Select the Folder for the Thumbnails"); });
  connect(startButton_, &QPushButton::clicked, this, &MakeThumbnailsDialog::Start);
  connect(stopButton_, &QPushButton::clicked, this, [this] { worker_.RequestStop(); });
  // running_ stays true after RunEnded until the thread is joined, so Close has no effect in that
  // short gap either.
  connect(closeButton_, &QPushButton::clicked, this, [this] {
    if (!running_)
      accept();
  });
  // Hands over the folder and prefix the run used, not what the fields hold now, which may have
  // been edited since. Without a callback the click does nothing.
  connect(useInPathsButton_, &QPushButton::clicked, this, [this] {
    if (useInPaths_)
      useInPaths_(runParams_.thumbDir, runParams_.prefix);
  });
}

// The chooser starts from what the field holds; if no folder comes back, the field keeps its text.
void MakeThumbnailsDialog::ChooseFolder(QLineEdit* target, const char* title) {
  if (std::optional<std::string> folder =
          choosers_.ChooseFolder(title, ChooserStart(target->text().toStdString())))
    target->setText(Q(*folder));
}

void MakeThumbnailsDialog::Start() {
  // Also protects the worker: assigning a new std::thread over one that has not been joined ends
  // the program.
  if (running_)
    return;
  ThumbnailParams params;
  params.photosDir = photosDir_->text().toStdString();
  params.thumbDir = thumbDir_->text().toStdString();
  RemoveOneTrailing(params.photosDir, '/');
  RemoveOneTrailing(params.thumbDir, '/');
  params.prefix = prefix_->text().toStdString();
  params.box = {Atoi(maxWidth_->text().toStdString()), Atoi(maxHeight_->text().toStdString())};
  params.quality = Atoi(quality_->text().toStdString());
  // Widened before multiplying: the field's four digits allow 9999, and 9999 * 1000000 =
  // 9,999,000,000 does not fit in 32 bits.
  params.limits.maxPixels =
      static_cast<uint64_t>(Atoi(maxMegapixels_->text().toStdString())) * 1000000;
  params.force = force_->isChecked();
  // Checked before anything is reset, so a refused start leaves the previous run's results on
  // show. If both folders are filled in, the focus stays where it was.
  if (const Status checked = CheckThumbnailParams(params); !checked) {
    messages_.Error(checked.reason(), "Error", MessageIcon::Error);
    // The user goes on where something is missing: the first folder not given yet.
    for (QLineEdit* folder : {photosDir_, thumbDir_}) {
      if (folder->text().isEmpty()) {
        folder->setFocus(Qt::OtherFocusReason);
        break;
      }
    }
    return;
  }

  // Copied here because `params` itself is moved into the job below.
  runParams_ = params;
  lastResult_ = {};
  failures_->clear();
  made_->clear();
  summary_->setText(QStringLiteral("Looking at the photos..."));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  useInPathsButton_->setEnabled(false);
  // Cleared before the thread starts: a stop left over from the last run would otherwise count for
  // this one, while clearing it later could lose a new request.
  worker_.stopFlag() = false;
  SetRunning(true);
  worker_.Start(
      [this, params = std::move(params)] {
        RunBridge bridge(*this);
        // Planning runs on the worker too, but is not given the stop flag. A stop asked for
        // meanwhile stays set and is there for RunThumbnails to see.
        if (const Result<ThumbnailPlan> plan = PlanThumbnails(params)) {
          RunThumbnails(params, *plan, imaging_, bridge, worker_.stopFlag());
        } else {
          bridge.PlanFailed(plan.reason());
        }
      },
      [this] { WorkerFinished(); });
}

void MakeThumbnailsDialog::SetRunning(bool running) {
  running_ = running;
  for (QWidget* field : fields_)
    field->setEnabled(!running);
  startButton_->setEnabled(!running);
  closeButton_->setEnabled(!running);
  stopButton_->setEnabled(running);
}

// Escape arrives here. During a run it only requests the stop and leaves the dialog open; once the
// worker has finished, another Escape closes it.
void MakeThumbnailsDialog::reject() {
  if (running_) {
    worker_.RequestStop();
    return;
  }
  QDialog::reject();
}

void MakeThumbnailsDialog::closeEvent(QCloseEvent* event) {
  if (running_) {
    // Without this the window would close while the job still reports to it.
    event->ignore();
    worker_.RequestStop();
    return;
  }
  QDialog::closeEvent(event);
}

void MakeThumbnailsDialog::RunStarted(const ThumbnailPlan& plan) {
  // At least 1, again to avoid the busy bar. The format below uses the true count, so with nothing
  // to make the bar reads "0 / 0", not "0 / 1".
  progress_->setRange(0, static_cast<int>(std::max<size_t>(plan.toMake, 1)));
  progress_->setValue(0);
  progress_->setFormat(QStringLiteral("%v / ") + QString::number(plan.toMake));
  progress_->setTextVisible(true);
  summary_->setText(QString::number(plan.toMake) + QStringLiteral(" to make, ") +
                    QString::number(plan.upToDate) + QStringLiteral(" up to date"));
}

void MakeThumbnailsDialog::PhotoDone(const ThumbnailProgress& progress,
                                     const ThumbnailFailure* failure) {
  // Set before the outcome is looked at, so the bar follows failed photos as well.
  progress_->setValue(static_cast<int>(progress.done));
  if (failure == nullptr && progress.photo != nullptr)
    ShowMade(*progress.photo, progress.thumbPath);
  if (failure != nullptr) {
    // With the limit flag set, beach.jpg and the reason "too large" give "beach.jpg: too large;
    // raise the largest photo", which points to the megapixel field.
    failures_->addItem(Q(failure->photoName + ": " + failure->reason +
                         (failure->overPixelLimit ? "; raise the largest photo" : "")));
  }
}

// Has to run on the user-interface thread, as PhotoDone does, because it builds a QPixmap and
// changes the list.
void MakeThumbnailsDialog::ShowMade(const PlannedThumbnail& photo, const std::string& thumbPath) {
  // Read at the size shown: a JPEG decodes at a fraction of its size, quickly.
  QImageReader reader(Q(thumbPath));
  // Invalid when the size cannot be read; no scaling is set then, and a failed read gives an item
  // with an empty icon. Otherwise 160 x 120 becomes 56 x 42, and a smaller 40 x 20 is enlarged to
  // 56 x 28.
  const QSize size = reader.size();
  if (size.isValid())
    reader.setScaledSize(size.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(reader.read())), QString());
  item->setToolTip(Q(photo.thumbName));
  // The list owns the item from here on. takeItem gives ownership back, hence the delete below;
  // item 0 is the oldest, so the 401st preview pushes out the first.
  made_->addItem(item);
  // The newest ones stay; a run of thousands would otherwise hold them all.
  while (made_->count() > kPreviewsKept)
    delete made_->takeItem(0);
  made_->scrollToBottom();
}

void MakeThumbnailsDialog::RunEnded(const ThumbnailResult& result) {
  lastResult_ = result;
  // Notes are shown first, whether or not the run ended in an error.
  for (const Message& note : result.notes)
    messages_.Show(note);
  if (!result.error.empty()) {
    summary_->clear();
    messages_.Error(result.error, "Error", MessageIcon::Error);
    return;
  }
  summary_->setText(Q(ThumbnailSummary(result)) +
                    (result.stopped ? QStringLiteral(" Stopped.") : QString()));
  // Reached by a stopped run as well, but not by one that ended in an error, for which the button
  // stays disabled as Start left it.
  useInPathsButton_->setEnabled(true);
}

// Runs after the thread is joined, whether the run ended, was stopped or failed in planning, so a
// new Start is possible from here on.
void MakeThumbnailsDialog::WorkerFinished() {
  SetRunning(false);
}

}  // namespace orv::gui
