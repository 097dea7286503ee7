// The "Paths" tab: where the pages go, where the thumbnails come from (a directory or a
// thumbnails file), the web paths, the image types and the thumbnail prefix.
#pragma once

#include <QDialog>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"
#include "gui/DialogRunner.h"
#include "gui/shell/ShellTools.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orv::gui {

class PathsPage : public QDialog {
  Q_OBJECT

 public:
  enum ControlId {
    kOutputDir = 1000,
    kOutputDirBrowse = 1001,
    kThumbDirOrFile = 1002,
    kThumbDirOrFileBrowse = 1003,
    kFullSizeWebPath = 1004,
    kThumbWebPath = 1005,
    kBgImageWebPath = 1012,
    kBgImageBrowse = 1013,
    kThumbWebPathBrowse = 1014,
    kFullSizeWebPathBrowse = 1015,
    kTypeJpg = 1035,
    kTypeGif = 1037,
    kTypeJpeg = 1038,
    kThumbPrefix = 1089,
    kOpenFirstPage = 1115,
    kUseThumbsFile = 1121,
    kEdit = 1127,
    kPhotosDir = 1210,
    kPhotosDirBrowse = 1211,
  };

  PathsPage(PathsSettings& settings, AddedSettings& album, Messages& messages, Desktop& desktop,
            Choosers& choosers, DialogRunner runDialog, QWidget* parent = nullptr);

  // The exchange of the bound edits (not the shared field 1002): their texts into the
  // settings, or back.
  void UpdateData(bool fromControls);
  // After a config file was read into the settings: the check boxes, the shared field and the
  // "Edit" button follow them.
  void ShowLoadedSettings();
  // The shared field's text goes into the setting it shows (thumbsFile or thumbDir).
  void StoreThumbField();

  // The two choosers of the page, in the order the page has always declared them.
  virtual void ChooseOutputDir();
  virtual void ChooseThumbDirOrFile();

 public slots:
  // Enter and Escape inside the page do nothing: the page never closes itself.
  void accept() override {}
  void reject() override {}

 private:
  void BuildControls();
  void ShowFlags();
  void OnUseThumbsFileToggled(bool on);
  void OnEdit();

  PathsSettings& settings_;
  AddedSettings& album_;
  Messages& messages_;
  Desktop& desktop_;
  Choosers& choosers_;
  ShellTools shell_;
  DialogRunner runDialog_;

  QLineEdit* outputDir_ = nullptr;
  QLineEdit* thumbDirOrFile_ = nullptr;
  QLineEdit* thumbWebPath_ = nullptr;
  QLineEdit* fullSizeWebPath_ = nullptr;
  QLineEdit* bgImageWebPath_ = nullptr;
  QLineEdit* thumbPrefix_ = nullptr;
  QLineEdit* photosDir_ = nullptr;  // the Album View's photos, also Make Thumbnails' start
  QCheckBox* useThumbsFile_ = nullptr;
  QCheckBox* typeJpg_ = nullptr;
  QCheckBox* typeJpeg_ = nullptr;
  QCheckBox* typeGif_ = nullptr;
  QCheckBox* openFirstPage_ = nullptr;
  QPushButton* edit_ = nullptr;
};

}  // namespace orv::gui
