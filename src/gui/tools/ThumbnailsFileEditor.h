// The Thumbnails File Editor, dialog 136 "Create Thumbnails File": picks files of a directory,
// in gallery order, each with a description, and saves them as a thumbnails file. The dialog
// only renders its model and passes the user's actions on to it.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/thumbfile/ThumbnailsEditorModel.h"
#include "gui/Choosers.h"
#include "gui/shell/ShellTools.h"

class QLineEdit;
class QListWidget;

namespace orv::gui {

class LimitedTextEdit;

class ThumbnailsFileEditor : public QDialog {
  Q_OBJECT

 public:
  // With a file name the editor loads that thumbnails file as soon as it opens.
  ThumbnailsFileEditor(Messages& messages, Desktop& desktop, Choosers& choosers,
                       std::string thumbnailsFileName = {}, QWidget* parent = nullptr);

  const ThumbnailsEditorModel& model() const { return model_; }

  // Escape and the "Close" button come here: the editor may ask to save, or stay open.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // The editor's choosers through the shell tools every dialog uses.
  class ShellChoosers : public EditorChoosers {
   public:
    explicit ShellChoosers(ShellTools& tools) : tools_(tools) {}
    // The model whose file and folder the choosers open at.
    void SetModel(const ThumbnailsEditorModel& model) { model_ = &model; }
    std::optional<std::string> ChooseTextFile(bool open) override;
    std::optional<std::string> BrowseForFolder(const std::string& title) override;

   private:
    ShellTools& tools_;
    const ThumbnailsEditorModel* model_ = nullptr;
  };

  void BuildLayout();
  // Shows the whole model: fields, both lists with their selections, and the description.
  void Render();
  void RenderDescription();
  // Runs one of the model's commands, then shows the result.
  template <typename Command>
  void Run(Command command);

  ShellTools shell_;
  ShellChoosers shellChoosers_;
  ThumbnailsEditorModel model_;
  bool opened_ = false;

  QLineEdit* directoryField_ = nullptr;
  QLineEdit* fileNameField_ = nullptr;
  QListWidget* thumbnailsBox_ = nullptr;
  QListWidget* directoryBox_ = nullptr;
  LimitedTextEdit* descriptionBox_ = nullptr;
};

}  // namespace orv::gui
