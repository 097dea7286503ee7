// Placeholder page until its controls land.
#pragma once

#include <QDialog>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"

namespace orv::gui {

class PageSetupPage : public QDialog {
  Q_OBJECT

 public:
  PageSetupPage(PageSetupSettings& settings, Messages& messages, Desktop& desktop, Choosers& choosers,
     QWidget* parent = nullptr);

  // The exchange of the bound edits: their texts into the settings, or back.
  void UpdateData(bool fromControls);
  // After a config file was read into the settings: every control shows its setting and the
  // page's rules are applied.
  void ShowLoadedSettings();

 private:
  PageSetupSettings& settings_;
};

}  // namespace orv::gui
