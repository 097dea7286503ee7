/*
 * Builds an album on a worker thread while a window shows its progress and failures. Start() hands
 * BuildAlbum() a RunBridge, whose calls run ImagesStarted() and PhotoDone() on the user-interface
 * thread, and stores the result in outcome_ before the window accepts itself. While running_ is
 * set, Escape and the close box press Stop instead of closing, so the window stays until the job
 * has ended.
 */
#include "gui/tools/AlbumRunDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/platform/Strings.h"
#include "gui/DialogLayout.h"

namespace orv::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

}  // namespace

// What the run sees of the window. Every call is carried out on the user-interface thread and
// is complete before the run goes on.
class AlbumRunDialog::RunBridge : public AlbumObserver {
 public:
  explicit RunBridge(AlbumRunDialog& dialog) : dialog_(dialog) {}
  void Warning(const std::string& text) override {
    dialog_.worker_.OnUiThread([&] { dialog_.failures_->addItem(Q(text)); });
  }
  void ImagesStarted(size_t toMake) override {
    dialog_.worker_.OnUiThread([&] { dialog_.ImagesStarted(toMake); });
  }
  void PhotoDone(const AlbumProgress& progress, const AlbumFailure* failure) override {
    // The arguments are captured by reference, which holds because the worker's call does not
    // return until the lambda has run.
    dialog_.worker_.OnUiThread([&] { dialog_.PhotoDone(progress, failure); });
  }

 private:
  AlbumRunDialog& dialog_;
};

AlbumRunDialog::AlbumRunDialog(AlbumParams params, QWidget* parent)
    : QDialog(parent), params_(std::move(params)) {
  setObjectName(QString::number(kDialog));
  setWindowTitle(QStringLiteral("Creating the Album"));
  auto* top = new QVBoxLayout(this);
  photo_ = Named(new QLabel(QStringLiteral("Looking at the photos..."), this), kPhoto);
  photo_->setMinimumWidth(360);
  progress_ = Named(new QProgressBar(this), kProgress);
  // An empty range makes QProgressBar a busy indicator until ImagesStarted() brings the count.
  progress_->setRange(0, 0);
  failures_ = Named(new QListWidget(this), kFailures);
  failures_->setMinimumHeight(80);
  stop_ = Named(new QPushButton(QStringLiteral("&Stop"), this), kStop);
  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  commands->addWidget(stop_);
  top->addWidget(photo_);
  top->addWidget(progress_);
  top->addWidget(failures_, 1);
  top->addLayout(commands);
  connect(stop_, &QPushButton::clicked, this, [this] {
    worker_.RequestStop();
    stop_->setEnabled(false);
    photo_->setText(QStringLiteral("Stopping after the photos in work..."));
  });
}

// Done in the body, while params_, outcome_ and the widgets that the job uses still exist.
AlbumRunDialog::~AlbumRunDialog() {
  worker_.Abandon();
}

void AlbumRunDialog::Start() {
  if (running_)
    return;
  running_ = true;
  worker_.stopFlag() = false;
  worker_.Start(
      [this] {
        RunBridge bridge(*this);
        Result<AlbumResult> result = BuildAlbum(params_, bridge, worker_.stopFlag());
        worker_.OnUiThread([&] { outcome_ = std::move(result); });
      },
      [this] {
        // Lowered before accept(), since reject() and closeEvent() take a set flag as a run to
        // stop.
        running_ = false;
        accept();
      });
}

void AlbumRunDialog::reject() {
  if (running_) {
    // click() does nothing on a disabled button, so a second Escape does not ask for the stop
    // again.
    stop_->click();
    return;
  }
  QDialog::reject();
}

void AlbumRunDialog::closeEvent(QCloseEvent* event) {
  if (running_) {
    event->ignore();
    stop_->click();
    return;
  }
  QDialog::closeEvent(event);
}

void AlbumRunDialog::ImagesStarted(size_t toMake) {
  // At least 1, because a range of 0 to 0 would bring the busy indicator back; the format takes
  // the real count, so a run with no photos to make reads "0 / 0".
  progress_->setRange(0, static_cast<int>(std::max<size_t>(toMake, 1)));
  progress_->setValue(0);
  progress_->setFormat(QStringLiteral("%v / ") + QString::number(toMake));
  photo_->setText(toMake == 0
                      ? QStringLiteral("Every image is up to date; writing the pages...")
                      : QString::fromStdString(Counted(toMake, "photo", "photos") + " to make"));
}

void AlbumRunDialog::PhotoDone(const AlbumProgress& progress, const AlbumFailure* failure) {
  progress_->setValue(static_cast<int>(progress.done));
  // A disabled Stop marks a stop under way, whose text must not be replaced by a photo name.
  if (stop_->isEnabled())
    photo_->setText(Q(progress.photo));
  if (failure != nullptr)
    failures_->addItem(Q(failure->photo + ": " + failure->reason));
}

}  // namespace orv::gui
