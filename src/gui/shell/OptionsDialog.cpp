/*
 * Lets the user edit two program paths on the dialog's own copies. TakeEdits moves the texts of
 * the edits into the copies and ShowFields moves them back; choosing a program uses both, and OK
 * uses the first. The copies count only after the dialog was accepted, since a chooser run before
 * Cancel may already have changed them.
 */
#include "gui/shell/OptionsDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/DialogLayout.h"
#include "gui/ScreenFit.h"

namespace orv::gui {

OptionsDialog::OptionsDialog(ShellTools& shell, std::string editorPath, std::string creatorPath,
                             QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      editorPath_(std::move(editorPath)),
      creatorPath_(std::move(creatorPath)) {
  setObjectName(IdName(135));
  setWindowTitle(QStringLiteral("Options"));
  const auto browse = [](int id) {
    auto* button = Named(new QPushButton(QStringLiteral("...")), id);
    // Push buttons in a dialog are auto-default, so a focused "..." would otherwise take Enter
    // away from OK.
    button->setAutoDefault(false);
    return button;
  };
  creator_ = Named(new QLineEdit, kCreator);
  auto* creatorBrowse = browse(kCreatorBrowse);
  editor_ = Named(new QLineEdit, kEditor);
  auto* editorBrowse = browse(kEditorBrowse);
  auto* ok = Named(new QPushButton(QStringLiteral("OK")), kOk);
  ok->setDefault(true);
  auto* cancel = Named(new QPushButton(QStringLiteral("Cancel")), kCancel);
  cancel->setAutoDefault(false);

  auto* fields = new QGridLayout;
  fields->addWidget(new QLabel(QStringLiteral("Thumbnail Creator Program:")), 0, 0, 1, 2);
  fields->addWidget(creator_, 1, 0);
  fields->addWidget(creatorBrowse, 1, 1);
  fields->addWidget(new QLabel(QStringLiteral("Image Editor Program:")), 2, 0, 1, 2);
  fields->addWidget(editor_, 3, 0);
  fields->addWidget(editorBrowse, 3, 1);
  fields->setColumnStretch(0, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addStretch(1);
  layout->addLayout(buttons);
  // As wide as it was designed, and as high as its controls need; it grows in width only.
  resize(DialogUnits(font()).Size(236, 94).width(), sizeHint().height());
  // Taken from the finished layout, so controls must be added above this point to be counted in
  // the height.
  setMaximumHeight(sizeHint().height());
  FitToScreen(this);

  connect(creatorBrowse, &QPushButton::clicked, this, [this] { Choose(creatorPath_); });
  connect(editorBrowse, &QPushButton::clicked, this, [this] { Choose(editorPath_); });
  connect(ok, &QPushButton::clicked, this, &OptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &OptionsDialog::reject);
  ShowFields();
}

void OptionsDialog::TakeEdits() {
  creatorPath_ = creator_->text().toStdString();
  editorPath_ = editor_->text().toStdString();
}

void OptionsDialog::ShowFields() {
  creator_->setText(QString::fromStdString(creatorPath_));
  editor_->setText(QString::fromStdString(editorPath_));
}

// `field` is creatorPath_ or editorPath_ itself, so TakeEdits also refreshes it and the chooser
// starts from the text on screen. ShowFields then rewrites both edits.
void OptionsDialog::Choose(std::string& field) {
  // What was typed into either edit survives the refill after the chooser.
  TakeEdits();
  shell_.ChooseExecutable(field);
  ShowFields();
}

// The copies are filled before the base call, which closes the dialog and emits accepted(); a
// handler of that signal already finds the new paths.
void OptionsDialog::accept() {
  TakeEdits();
  QDialog::accept();
}

}  // namespace orv::gui
