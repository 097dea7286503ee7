// The "Image Layout" tab: Gallery View, Frame View or Album View, the thumbnail grid, the image
// table's attributes and colours, how the frames of Frame View are arranged, and the album's
// own settings.
#pragma once

#include <vector>

#include <QDialog>

class QComboBox;
class QRadioButton;

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"
#include "gui/pages/PageWidgets.h"

namespace orv::gui {

class ImageLayoutPage : public SettingsPageDialog {
  Q_OBJECT

 public:
  enum AlbumControlId : int {
    kAlbumView = 1200,
    kAlbumOrder = 1201,
    kAlbumDescending = 1202,
    kAlbumShowDate = 1203,
    kAlbumShowCamera = 1204,
    kAlbumLinkOriginal = 1205,
    kAlbumPageSize = 1206,
    kAlbumThumbHeight = 1207,
  };

  ImageLayoutPage(ImageLayoutSettings& settings, AddedSettings& album, Messages& messages,
                  Desktop& desktop, Choosers& choosers, QWidget* parent = nullptr);

  // The exchange of the bound edits: their texts into the settings, or back.
  void UpdateData(bool fromControls);
  // After a config file was read into the settings: every control shows its setting and the
  // page's rules are applied.
  void ShowLoadedSettings();

 private:
  QWidget* TableCellGroup();
  QWidget* FrameGroup();
  QWidget* AlbumGroup();
  // "Cols" only applies to Gallery View, the frame controls only to Frame View, the album's
  // only to Album View.
  void ApplyViewRule();
  // The three view buttons and the order list show the settings.
  void ShowView();

  ImageLayoutSettings& settings_;
  AddedSettings& album_;
  PageControls controls_;
  QWidget* cols_ = nullptr;
  std::vector<QWidget*> frameControls_;
  std::vector<QWidget*> albumControls_;
  QRadioButton* galleryView_ = nullptr;
  QRadioButton* frameView_ = nullptr;
  QRadioButton* albumView_ = nullptr;
  QComboBox* order_ = nullptr;
};

}  // namespace orv::gui
