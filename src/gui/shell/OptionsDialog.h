// The Options dialog: the paths of the thumbnail creator and the image editor that the Tools
// menu starts. The caller writes them to the ini file when the dialog ends with OK.
#pragma once

#include <QDialog>
#include <string>

#include "gui/shell/ShellTools.h"

class QLineEdit;

namespace orv::gui {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  enum ControlId {
    kOk = 1,
    kCancel = 2,
    kCreator = 1086,
    kCreatorBrowse = 1087,
    kEditor = 1088,
    kEditorBrowse = 1089,
  };

  OptionsDialog(ShellTools& shell, std::string editorPath, std::string creatorPath,
                QWidget* parent = nullptr);

  const std::string& editorPath() const { return editorPath_; }
  const std::string& creatorPath() const { return creatorPath_; }

 public slots:
  void accept() override;

 private:
  void TakeEdits();
  void ShowFields();
  void Choose(std::string& field);

  ShellTools& shell_;
  std::string editorPath_;
  std::string creatorPath_;
  QLineEdit* creator_ = nullptr;
  QLineEdit* editor_ = nullptr;
};

}  // namespace orv::gui
