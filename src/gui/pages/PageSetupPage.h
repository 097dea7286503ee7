// The "Page Setup" tab: page files, title and background, the header block with its font,
// table and extra text, the horizontal rules and where the rows of page links go.
#pragma once

#include <QDialog>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"
#include "gui/pages/PageWidgets.h"

class QCheckBox;
class QLabel;

namespace orv::gui {

class PageSetupPage : public SettingsPageDialog {
  Q_OBJECT

 public:
  PageSetupPage(PageSetupSettings& settings, Messages& messages, Desktop& desktop,
                Choosers& choosers, QWidget* parent = nullptr);

  // The exchange of the bound edits: their texts into the settings, or back.
  void UpdateData(bool fromControls);
  // After a config file was read into the settings: every control shows its setting and the
  // page's rules are applied.
  void ShowLoadedSettings();
  // The same without the page's rules, for a load still under way.
  void ShowLoadedFields();

 private:
  QWidget* PagePropertiesGroup();
  QWidget* HeaderPropertiesGroup();
  QWidget* HorizontalRuleGroup();
  QWidget* PageLinksGroup();
  // At least one placement of the page links stays checked, and the rule boxes of a row of
  // links that is not there are disabled (never cleared).
  void ApplyPageLinksRule();
  void ChooseHeaderFont();
  void RefreshFontDescription();

  PageSetupSettings& settings_;
  Messages& messages_;
  Choosers& choosers_;
  PageControls controls_;
  QCheckBox* aboveImages_ = nullptr;
  QCheckBox* belowImages_ = nullptr;
  QCheckBox* aboveTopLinks_ = nullptr;
  QCheckBox* belowTopLinks_ = nullptr;
  QCheckBox* aboveBottomLinks_ = nullptr;
  QCheckBox* belowBottomLinks_ = nullptr;
  QLabel* fontDescription_ = nullptr;
};

}  // namespace orv::gui
