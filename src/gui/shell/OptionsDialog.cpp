#include "gui/shell/OptionsDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "gui/DialogLayout.h"

namespace orv::gui {

OptionsDialog::OptionsDialog(ShellTools& shell, std::string editorPath, std::string creatorPath,
                             QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      editorPath_(std::move(editorPath)),
      creatorPath_(std::move(creatorPath)) {
  setObjectName(IdName(135));
  setWindowTitle(QStringLiteral("Options"));
  const DialogUnits du(font());
  setFixedSize(du.Size(236, 94));

  AddLabel(this, du, QStringLiteral("Thumbnail Creator Program:"), {7, 7, 200, 9});
  creator_ = AddEdit(this, du, kCreator, {7, 18, 202, 13});
  auto* creatorBrowse =
      AddButton(this, du, kCreatorBrowse, QStringLiteral("..."), {212, 18, 17, 13});
  AddLabel(this, du, QStringLiteral("Image Editor Program:"), {7, 38, 200, 9});
  editor_ = AddEdit(this, du, kEditor, {7, 49, 202, 13});
  auto* editorBrowse = AddButton(this, du, kEditorBrowse, QStringLiteral("..."), {212, 49, 17, 13});
  auto* ok = AddButton(this, du, kOk, QStringLiteral("OK"), {117, 73, 54, 14});
  ok->setDefault(true);
  auto* cancel = AddButton(this, du, kCancel, QStringLiteral("Cancel"), {175, 73, 54, 14});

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

void OptionsDialog::Choose(std::string& field) {
  // What was typed into either edit survives the refill after the chooser.
  TakeEdits();
  shell_.ChooseExecutable(field);
  ShowFields();
}

void OptionsDialog::accept() {
  TakeEdits();
  QDialog::accept();
}

}  // namespace orv::gui
