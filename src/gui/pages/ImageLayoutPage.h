// The "Image Layout" tab: Gallery View or Frame View, the thumbnail grid, the image table's
// attributes and colours, and how the frames of Frame View are arranged.
#pragma once

#include <vector>

#include <QDialog>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"
#include "gui/pages/PageWidgets.h"

namespace orv::gui {

class ImageLayoutPage : public SettingsPageDialog {
  Q_OBJECT

 public:
  ImageLayoutPage(ImageLayoutSettings& settings, Messages& messages, Desktop& desktop,
                  Choosers& choosers, QWidget* parent = nullptr);

  // The exchange of the bound edits: their texts into the settings, or back.
  void UpdateData(bool fromControls);
  // After a config file was read into the settings: every control shows its setting and the
  // page's rules are applied.
  void ShowLoadedSettings();

 private:
  QWidget* TableCellGroup();
  QWidget* FrameGroup();
  // "Cols" only applies to Gallery View, the frame controls only to Frame View.
  void ApplyViewRule();

  ImageLayoutSettings& settings_;
  PageControls controls_;
  QWidget* cols_ = nullptr;
  std::vector<QWidget*> frameControls_;
};

}  // namespace orv::gui
