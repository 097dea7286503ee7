// The main window: the menu, the tab control with the four settings pages, "Create Pages" and
// "Close". It owns the settings for the whole run, the current config file, the ini file's
// path and the two program paths.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "core/generator/GalleryBuild.h"
#include "core/options/AppLocations.h"
#include "core/options/IniFile.h"
#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "core/settings/Settings.h"
#include "gui/Choosers.h"
#include "gui/DialogRunner.h"
#include "gui/shell/ShellTools.h"

class QMenu;
class QMenuBar;
class QPushButton;
class QTabWidget;

namespace orv::gui {

class ImageLayoutPage;
class LinksScriptsPage;
class PageSetupPage;
class PathsPage;

class MainDialog : public QDialog {
  Q_OBJECT

 public:
  enum ControlId { kCreatePages = 1, kClose = 2, kTabs = 1023, kOpenInBrowser = 1142 };
  enum CommandId {
    kOpenConfig = 32771,
    kSaveConfig = 32772,
    kHelp = 32773,
    kBatchRename = 32774,
    kSaveConfigAs = 32775,
    kOptions = 32776,
    kThumbnailCreator = 32777,
    kImageEditor = 32778,
    kThumbnailsFileEditor = 32779,
    kMakeThumbnails = 32784,
    kQuit = 32785,
    kOpenRecent = 32786,
  };
  enum PageIndex { kPathsTab = 0, kPageSetupTab = 1, kImageLayoutTab = 2, kLinksScriptsTab = 3 };

  // `locations` are where this run keeps orv.ini and the undo journals, found at start-up. Tool
  // dialogs run through `runDialog` (exec() unless a test passes its own).
  MainDialog(Messages& messages, Desktop& desktop, Choosers& choosers, AppLocations locations,
             QWidget* parent = nullptr, DialogRunner runDialog = ExecDialog);
  ~MainDialog() override;

  // The exchange between every page's bound edits and the settings, page by page.
  void UpdateAllPages(bool fromControls);
  // Brings a tab and its page to the front; other indexes do nothing.
  void SelectPage(int index);

  // The commands of the button and the menu.
  void CreatePages();
  // Opens the first page (the frameset in Frame View) of the gallery built last.
  void OpenInBrowser();
  void OpenConfig();
  // What "&Open Config" does once a file is chosen: `path` becomes the current config file, its
  // settings are loaded and shown, and the title names it. A file given on the command line
  // opens this way.
  void OpenConfigFile(const std::string& path);
  void SaveConfigAs();
  void SaveConfig();
  void Options();
  void BatchRename();
  void ThumbnailCreator();
  void ImageEditor();
  void ThumbnailsFileEditorCommand();
  void MakeThumbnails();
  void Help();
  // Whether the settings the pages show differ from those last opened or saved (the defaults
  // before any).
  bool IsModified();

  // Where Help looks when the working directory holds no help page (InstalledHelpPages);
  // none until the application says where it is installed.
  void SetInstalledHelpPages(std::vector<std::string> pages) {
    installedHelpPages_ = std::move(pages);
  }

  GallerySettings& settings() { return settings_; }
  const GallerySettings& savedSettings() const { return savedSettings_; }
  const RunState& runState() const { return runState_; }
  const std::string& configPath() const { return configPath_; }
  const std::string& iniPath() const { return iniPath_; }
  const std::string& imageEditorPath() const { return options_.imageEditorPath; }
  const std::string& thumbnailCreatorPath() const { return options_.thumbnailCreatorPath; }

  // The pages; one not made yet is made when it is asked for.
  PathsPage* pathsPage() const { return pathsPage_; }
  PageSetupPage* pageSetupPage();
  ImageLayoutPage* imageLayoutPage();
  LinksScriptsPage* linksScriptsPage();

 public slots:
  // Escape, Ctrl+Q, the close box and "Close" end the window; when settings were changed, after
  // asking whether to save them.
  void reject() override;
  // The window's place is kept for the next start.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenu();
  void BuildControls();
  // The window starts with the page of its first tab alone: the others are made when first
  // shown, or when something needs their controls (a load shows every setting). Until then a
  // page's settings stay in settings_ as it would have shown and given them back.
  void BuildPage(int index);
  void BuildAllPages();
  // The page of a tab, null while it is not made.
  QWidget* BuiltPage(int index) const;
  // One page's exchange of its bound edits; the page must be made.
  void UpdatePage(int index, bool fromControls);
  void ShowPageOf(int index);
  // Writes what orv.ini keeps; a failure is reported and the values hold for this run.
  void KeepOptions();
  // Where a tool window's place is kept; none for the windows whose place is not kept.
  WindowPlace* KeptPlace(const QDialog& dialog);
  // File > Open Recent: the recent files, newest first.
  void ShowRecentFiles();
  // A file just opened or saved goes first among the recent files.
  void RememberRecentFile(const std::string& path);
  // Opens a recent file; one that is gone is reported and taken off the list.
  void OpenRecentFile(const std::string& path);
  // Starts the thumbnail creator or the image editor; a failed start says why.
  void StartTool(const char* tool, const std::string& program);
  void FocusFailedControl(int tab, int control, bool selectText);
  // The settings as the pages show them now, the shared field included.
  const GallerySettings& ShownSettings();
  bool SaveTo(const std::string& path);
  // Create Pages in Album View: the run in its own window, then the report and the question
  // whether to open the site.
  void CreateAlbum();
  // Asks "Save changes to NAME?" when settings were changed; false when the window stays.
  bool MayClose();
  void SetTitleFromConfig();

  Messages& messages_;
  Desktop& desktop_;
  Choosers& choosers_;
  ShellTools shell_;
  DialogRunner runDialog_;
  // How a tool window runs: through runDialog_, where it last stood.
  DialogRunner runTool_;

  GallerySettings settings_;
  // The settings as last opened or saved.
  GallerySettings savedSettings_;
  RunState runState_;
  std::string configPath_;
  std::string iniPath_;
  std::string journalDir_;
  std::vector<std::string> installedHelpPages_;
  // The first page of the gallery built last; empty before a build.
  std::string builtFirstPage_;
  IniOptions options_;  // what orv.ini keeps: the two program paths, among others

  QMenuBar* menuBar_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPushButton* createPages_ = nullptr;
  QPushButton* openInBrowser_ = nullptr;
  QPushButton* close_ = nullptr;
  PathsPage* pathsPage_ = nullptr;
  PageSetupPage* pageSetupPage_ = nullptr;
  ImageLayoutPage* imageLayoutPage_ = nullptr;
  LinksScriptsPage* linksScriptsPage_ = nullptr;
};

// The window title: the program's name and version, and the current config file's name in
// brackets once one was chosen.
inline constexpr const char* kMainTitle = "ORV (Version 1.0 beta by Brannoc)";

}  // namespace orv::gui
