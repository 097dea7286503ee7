// The "Links/Scripts" tab: the links file with the links table's attributes and colours, and
// the three snippet files that go into the head, the body and the image links of every page.
#pragma once

#include <QDialog>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"
#include "gui/pages/PageWidgets.h"
#include "gui/shell/ShellTools.h"

namespace orv::gui {

class LinksScriptsPage : public SettingsPageDialog {
  Q_OBJECT

 public:
  LinksScriptsPage(LinksScriptsSettings& settings, Messages& messages, Desktop& desktop,
                   Choosers& choosers, QWidget* parent = nullptr);

  // The exchange of the bound edits: their texts into the settings, or back.
  void UpdateData(bool fromControls);
  // After a config file was read into the settings: every control shows its setting and the
  // page's rules are applied.
  void ShowLoadedSettings();

 private:
  QWidget* LinksGroup();
  QWidget* FilesGroup();
  // The file field with its "Edit" (text editor) and "..." (chooser) buttons.
  QLayout* FileField(int editId, int editButtonId, int chooseButtonId, std::string& setting);

  LinksScriptsSettings& settings_;
  ShellTools shell_;
  PageControls controls_;
};

}  // namespace orv::gui
