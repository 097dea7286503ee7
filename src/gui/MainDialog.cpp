#include "gui/MainDialog.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/options/AppLocations.h"
#include "core/options/IniFile.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/settings/SettingsFile.h"
#include "gui/DialogLayout.h"
#include "gui/FileDrops.h"
#include "gui/ProgramIcon.h"
#include "gui/ScreenFit.h"
#include "gui/pages/ImageLayoutPage.h"
#include "gui/pages/LinksScriptsPage.h"
#include "gui/pages/PageSetupPage.h"
#include "gui/pages/PageWidgets.h"
#include "gui/pages/PathsPage.h"
#include "gui/shell/OptionsDialog.h"
#include "gui/tools/AlbumRunDialog.h"
#include "gui/tools/BatchRenameDialog.h"
#include "gui/tools/MakeThumbnailsDialog.h"
#include "gui/tools/ThumbnailsFileEditor.h"

namespace orv::gui {

namespace {

QAction* AddCommand(QMenu* menu, int id, const QString& text, const QKeySequence& keys = {}) {
  QAction* action = menu->addAction(text);
  action->setObjectName(IdName(id));
  action->setShortcut(keys);
  return action;
}

// The settings files a drop opens: config files and settings texts, by their extensions.
bool IsSettingsFileName(const std::string& path) {
  constexpr std::string_view kSettingsText = ".conf";
  const std::string name = FileNamePart(path);
  return IsConfigRecordPath(name) ||
         (name.size() > kSettingsText.size() &&
          EqualsNoCase(std::string_view(name).substr(name.size() - kSettingsText.size()),
                       kSettingsText));
}

// The wait cursor for as long as it lives; message boxes show the normal one meanwhile.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

MainDialog::MainDialog(Messages& messages, Desktop& desktop, Choosers& choosers,
                       AppLocations locations, QWidget* parent, DialogRunner runDialog)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      messages_(messages),
      desktop_(desktop),
      choosers_(choosers),
      shell_(messages, desktop, choosers),
      runDialog_(std::move(runDialog)),
      iniPath_(std::move(locations.iniPath)),
      journalDir_(std::move(locations.journalDir)) {
  setObjectName(IdName(102));
  // The tool windows open where they last stood, at the size they last had.
  runTool_ = [this](QDialog& dialog) {
    WindowPlace* place = KeptPlace(dialog);
    if (place != nullptr)
      RestorePlace(&dialog, *place);
    const int result = runDialog_(dialog);
    if (place != nullptr && PlaceOf(&dialog).known()) {
      *place = PlaceOf(&dialog);
      KeepOptions();
    }
    return result;
  };
  options_ = ReadOptions(iniPath_);
  setWindowIcon(ProgramIcon());
  BuildMenu();
  BuildControls();
  setWindowTitle(QString::fromLatin1(kMainTitle));
  UpdateAllPages(false);
  savedSettings_ = ShownSettings();
  // A config file dragged onto the window opens as Open Config opens a chosen one.
  AcceptFileDrops(this, IsSettingsFileName,
                  [this](const std::string& path) { OpenConfigFile(path); });
  ShowRecentFiles();
  // Where the window stood when it last closed, else its classic size.
  RestorePlace(this, options_.mainWindow);
}

MainDialog::~MainDialog() {
  // The pages hold references into settings_: they go first, while it still lives.
  disconnect(tabs_, nullptr, this, nullptr);
  delete tabs_;
}

void MainDialog::BuildMenu() {
  menuBar_ = new QMenuBar(this);
  menuBar_->setNativeMenuBar(false);

  QMenu* file = menuBar_->addMenu(QStringLiteral("&File"));
  connect(AddCommand(file, kOpenConfig, QStringLiteral("&Open Config"),
                     QKeySequence(Qt::CTRL | Qt::Key_O)),
          &QAction::triggered, this, &MainDialog::OpenConfig);
  recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
  recentMenu_->menuAction()->setObjectName(IdName(kOpenRecent));
  recentMenu_->setToolTipsVisible(true);
  file->addSeparator();
  connect(AddCommand(file, kSaveConfigAs, QStringLiteral("&Save Config As"),
                     QKeySequence(Qt::CTRL | Qt::Key_S)),
          &QAction::triggered, this, &MainDialog::SaveConfigAs);
  connect(AddCommand(file, kSaveConfig, QStringLiteral("Save &Config")), &QAction::triggered, this,
          &MainDialog::SaveConfig);
  file->addSeparator();
  connect(AddCommand(file, kOptions, QStringLiteral("O&ptions")), &QAction::triggered, this,
          &MainDialog::Options);
  file->addSeparator();
  // Quit closes the window like "Close" does, asking first when settings were changed.
  connect(AddCommand(file, kQuit, QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
          &QAction::triggered, this, &MainDialog::reject);

  QMenu* tools = menuBar_->addMenu(QStringLiteral("&Tools"));
  connect(AddCommand(tools, kBatchRename, QStringLiteral("&Batch Rename")), &QAction::triggered,
          this, &MainDialog::BatchRename);
  tools->addSeparator();
  connect(AddCommand(tools, kThumbnailCreator, QStringLiteral("Thumbnail &Creator")),
          &QAction::triggered, this, &MainDialog::ThumbnailCreator);
  connect(AddCommand(tools, kMakeThumbnails, QStringLiteral("Make &Thumbnails...")),
          &QAction::triggered, this, &MainDialog::MakeThumbnails);
  tools->addSeparator();
  connect(AddCommand(tools, kImageEditor, QStringLiteral("Image &Editor")), &QAction::triggered,
          this, &MainDialog::ImageEditor);
  tools->addSeparator();
  connect(AddCommand(tools, kThumbnailsFileEditor, QStringLiteral("Thumbnails &File Editor")),
          &QAction::triggered, this, &MainDialog::ThumbnailsFileEditorCommand);

  // "Help" stands at the right end of the menu bar, in a bar of its own in the corner.
  auto* helpBar = new QMenuBar(menuBar_);
  helpBar->setNativeMenuBar(false);
  QMenu* help = helpBar->addMenu(QStringLiteral("&Help"));
  connect(AddCommand(help, kHelp, QStringLiteral("&Help"), QKeySequence::HelpContents),
          &QAction::triggered, this, &MainDialog::Help);
  menuBar_->setCornerWidget(helpBar, Qt::TopRightCorner);
}

namespace {

// The room of a page inside its tab: the page grows with the window, and scrolls when the
// window is smaller than the page (a small screen, or a large scale factor).
QScrollArea* PageArea() {
  auto* area = new QScrollArea;
  area->setWidgetResizable(true);
  area->setFrameShape(QFrame::NoFrame);
  // Tab goes into the page, not to the area around it.
  area->setFocusPolicy(Qt::NoFocus);
  return area;
}

}  // namespace

void MainDialog::BuildControls() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(IdName(kTabs));

  for (const char* text : {"Paths", "Page Setup", "Image Layout", "Links/Scripts"})
    tabs_->addTab(PageArea(), QString::fromLatin1(text));
  // The window opens on the Paths page; the others are made when they are first needed.
  BuildPage(kPathsTab);
  tabs_->setCurrentIndex(kPathsTab);
  connect(tabs_, &QTabWidget::currentChanged, this, &MainDialog::ShowPageOf);

  createPages_ = MakeButton(kCreatePages, "Create Pages");
  createPages_->setDefault(true);
  createPages_->setToolTip(QStringLiteral("Write the gallery's pages into the output directory"));
  // The gallery just built, in the browser; the first page opens by itself after a build only
  // with "Open First Page When Done.".
  openInBrowser_ = MakeButton(kOpenInBrowser, "Open in Browser");
  openInBrowser_->setEnabled(false);
  close_ = MakeButton(kClose, "Close");
  connect(createPages_, &QPushButton::clicked, this, &MainDialog::CreatePages);
  connect(openInBrowser_, &QPushButton::clicked, this, &MainDialog::OpenInBrowser);
  connect(close_, &QPushButton::clicked, this, &MainDialog::reject);

  // The two buttons keep the places they have always had: a little left and right of the
  // middle, the gaps growing with the window.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(92);
  buttons->addWidget(createPages_);
  buttons->addWidget(openInBrowser_);
  buttons->addStretch(77);
  buttons->addWidget(close_);
  buttons->addStretch(93);

  auto* layout = new QVBoxLayout(this);
  layout->setMenuBar(menuBar_);
  layout->addWidget(tabs_, 1);
  layout->addLayout(buttons);

  // The window opens at the size it was designed at, the client area 380 by 322 dialog units.
  const DialogUnits du(font());
  resize(du.Size(380, 322) + QSize(0, menuBar_->sizeHint().height()));
  FitToScreen(this);
}

QWidget* MainDialog::BuiltPage(int index) const {
  switch (index) {
    case kPathsTab:
      return pathsPage_;
    case kPageSetupTab:
      return pageSetupPage_;
    case kImageLayoutTab:
      return imageLayoutPage_;
    case kLinksScriptsTab:
      return linksScriptsPage_;
    default:
      return nullptr;
  }
}

void MainDialog::BuildPage(int index) {
  if (index < 0 || index >= tabs_->count() || BuiltPage(index) != nullptr)
    return;
  QWidget* page = nullptr;
  switch (index) {
    case kPathsTab:
      page = pathsPage_ =
          new PathsPage(settings_.paths, settings_.added, messages_, desktop_, choosers_, runTool_);
      break;
    case kPageSetupTab:
      page = pageSetupPage_ =
          new PageSetupPage(settings_.pageSetup, messages_, desktop_, choosers_);
      break;
    case kImageLayoutTab:
      page = imageLayoutPage_ = new ImageLayoutPage(settings_.imageLayout, settings_.added,
                                                    messages_, desktop_, choosers_);
      break;
    default:
      page = linksScriptsPage_ =
          new LinksScriptsPage(settings_.linksScripts, messages_, desktop_, choosers_);
      break;
  }
  // A page is a frameless child inside the tab control, never a window of its own.
  page->setWindowFlags(Qt::Widget);
  static_cast<QScrollArea*>(tabs_->widget(index))->setWidget(page);
  // The page's controls join the end of the window's focus chain; the buttons below the tabs
  // go after them again, so that Tab leaves the page for "Create Pages" as it always has.
  if (createPages_ != nullptr) {
    QWidget::setTabOrder(previousInFocusChain(), createPages_);
    QWidget::setTabOrder(createPages_, openInBrowser_);
    QWidget::setTabOrder(openInBrowser_, close_);
  }
  UpdatePage(index, false);
}

void MainDialog::BuildAllPages() {
  for (int i = 0; i < tabs_->count(); ++i)
    BuildPage(i);
}

void MainDialog::UpdatePage(int index, bool fromControls) {
  switch (index) {
    case kPathsTab:
      pathsPage_->UpdateData(fromControls);
      break;
    case kPageSetupTab:
      pageSetupPage_->UpdateData(fromControls);
      break;
    case kImageLayoutTab:
      imageLayoutPage_->UpdateData(fromControls);
      break;
    default:
      linksScriptsPage_->UpdateData(fromControls);
      break;
  }
}

void MainDialog::UpdateAllPages(bool fromControls) {
  // The window's own exchange binds only the tab control, which holds no setting. A page not
  // made yet has nothing to exchange: its settings are still the ones it would have shown.
  for (int i = 0; i < tabs_->count(); ++i) {
    if (BuiltPage(i) != nullptr)
      UpdatePage(i, fromControls);
  }
}

PageSetupPage* MainDialog::pageSetupPage() {
  BuildPage(kPageSetupTab);
  return pageSetupPage_;
}

ImageLayoutPage* MainDialog::imageLayoutPage() {
  BuildPage(kImageLayoutTab);
  return imageLayoutPage_;
}

LinksScriptsPage* MainDialog::linksScriptsPage() {
  BuildPage(kLinksScriptsTab);
  return linksScriptsPage_;
}

void MainDialog::SelectPage(int index) {
  if (index < 0 || index >= tabs_->count())
    return;
  tabs_->setCurrentIndex(index);
  ShowPageOf(index);
}

void MainDialog::ShowPageOf(int index) {
  if (index < 0 || index >= tabs_->count())
    return;
  BuildPage(index);
  // The tab control shows the selected page; make sure no other stays on top of it.
  for (int i = 0; i < tabs_->count(); ++i) {
    if (i != index)
      tabs_->widget(i)->hide();
  }
  if (isVisible())
    tabs_->widget(index)->show();
}

void MainDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The window opens with the keyboard focus on its first control, as a dialog does.
  if (focusWidget() == nullptr)
    focusNextChild();
}

void MainDialog::FocusFailedControl(int tab, int control, bool selectText) {
  if (control == 0 || tab < 0 || tab >= tabs_->count())
    return;
  QWidget* widget = tabs_->widget(tab)->findChild<QWidget*>(IdName(control));
  if (widget == nullptr)
    return;
  widget->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(widget); edit != nullptr && selectText) {
    edit->selectAll();
  }
}

void MainDialog::CreatePages() {
  UpdateAllPages(true);
  pathsPage_->StoreThumbField();
  if (settings_.added.albumView) {
    CreateAlbum();
    return;
  }
  const BuildResult result = [this] {
    const BusyCursor busy;
    return orv::CreatePages(settings_, runState_, messages_, desktop_);
  }();
  if (!result.ok()) {
    if (result.failedTab >= 0) {
      SelectPage(result.failedTab);
      FocusFailedControl(result.failedTab, result.focusControl, result.selectFocusText);
    }
    return;
  }
  builtFirstPage_ = result.firstPagePath;
  openInBrowser_->setEnabled(!builtFirstPage_.empty());
  openInBrowser_->setToolTip(QStringLiteral("Open %1 in the browser").arg(ToQ(builtFirstPage_)));
  if (settings_.paths.openFirstPage && !result.firstPagePath.empty()) {
    desktop_.OpenDocument(result.firstPagePath);
  }
}

void MainDialog::CreateAlbum() {
  Result<AlbumParams> params = AlbumParamsFromSettings(settings_, messages_, desktop_);
  if (!params) {
    messages_.Error(params.reason(), "Error", MessageIcon::Error);
    SelectPage(kImageLayoutTab);
    return;
  }
  if (const Status checked = CheckAlbumParams(*params); !checked) {
    messages_.Error(checked.reason(), "Error", MessageIcon::Error);
    SelectPage(kPathsTab);
    return;
  }
  AlbumRunDialog run(std::move(params).value(), this);
  run.Start();
  runDialog_(run);
  if (!run.outcome())
    return;  // the window went before the run was over
  const Result<AlbumResult>& outcome = *run.outcome();
  if (!outcome) {
    messages_.Error(outcome.reason(), "Error", MessageIcon::Error);
    return;
  }
  const AlbumResult& result = *outcome;
  if (!result.stopped) {
    builtFirstPage_ = result.firstPage;
    openInBrowser_->setEnabled(true);
    openInBrowser_->setToolTip(QStringLiteral("Open %1 in the browser").arg(ToQ(builtFirstPage_)));
  }
  std::string text = AlbumSummary(result);
  if (result.stopped) {
    text += "\nStopped: no page was written. Create Pages again goes on from here.";
    messages_.Report(text, "Album View", MessageIcon::Information);
    return;
  }
  if (result.NothingChanged())
    text += "\nNothing changed: every image and page was up to date.";
  else if (!result.removed.empty())
    text += "\n" +
            Counted(result.removed.size(), "file of photos and albums that are gone was",
                    "files of photos and albums that are gone were") +
            " removed.";
  text += "\n\nOpen the site?";
  const MessageAnswer answer =
      messages_.Ask(text, "Album View", MessageIcon::Question, MessageButtons::YesNo);
  if (answer == MessageAnswer::Yes)
    desktop_.OpenDocument(result.firstPage);
}

void MainDialog::OpenInBrowser() {
  if (builtFirstPage_.empty())
    return;
  if (!desktop_.OpenDocument(builtFirstPage_)) {
    messages_.Error("Couldn't open " + builtFirstPage_ +
                        "\nin the browser: no program to show web pages was found.",
                    "Error", MessageIcon::Error);
  }
}

const GallerySettings& MainDialog::ShownSettings() {
  UpdateAllPages(true);
  pathsPage_->StoreThumbField();
  return settings_;
}

bool MainDialog::SaveTo(const std::string& path) {
  if (!SaveSettingsFile(ShownSettings(), path, messages_))
    return false;
  savedSettings_ = settings_;
  RememberRecentFile(path);
  return true;
}

bool MainDialog::IsModified() {
  return !SameSettings(ShownSettings(), savedSettings_);
}

bool MainDialog::MayClose() {
  if (!IsModified())
    return true;
  const std::string name = configPath_.empty() ? "Untitled" : FileNamePart(configPath_);
  switch (messages_.Ask("Save changes to " + name + "?", "Question", MessageIcon::Question,
                        MessageButtons::SaveDiscardCancel)) {
    case MessageAnswer::Save:
      // A save that did not happen (the chooser cancelled, the file not written) keeps the
      // window open, so that nothing typed is lost.
      if (configPath_.empty())
        SaveConfigAs();
      else
        SaveTo(configPath_);
      return !IsModified();
    case MessageAnswer::Discard:
      return true;
    default:
      return false;
  }
}

void MainDialog::reject() {
  if (MayClose())
    QDialog::reject();
}

void MainDialog::SetTitleFromConfig() {
  setWindowTitle(QString::fromLatin1(kMainTitle) + QStringLiteral(" (") +
                 QString::fromStdString(FileNamePart(configPath_)) + QStringLiteral(")"));
}

void MainDialog::OpenConfig() {
  // The chooser opens at the current config file.
  std::string chosen = configPath_;
  if (shell_.ChooseConfigFile(chosen, true)) {
    OpenConfigFile(chosen);
    return;
  }
  SetTitleFromConfig();
}

void MainDialog::OpenConfigFile(const std::string& path) {
  // Every page shows what was loaded, as the values it gives back are what it shows (a text cut
  // to its field's length, say): so all of them are made first.
  BuildAllPages();
  configPath_ = path;
  // The page-links message of a load comes right after the Page Setup fields are set: the
  // window shows what was loaded so far before it appears.
  const auto showLoaded = [this](SettingsPage page) {
    if (page == SettingsPage::Paths) {
      pathsPage_->ShowLoadedSettings();
      pathsPage_->UpdateData(false);
    } else if (page == SettingsPage::PageSetup) {
      pageSetupPage_->ShowLoadedFields();
    }
  };
  if (LoadSettingsFile(settings_, configPath_, messages_, showLoaded)) {
    pageSetupPage_->ShowLoadedSettings();
    imageLayoutPage_->ShowLoadedSettings();
    linksScriptsPage_->ShowLoadedSettings();
    UpdateAllPages(false);
    savedSettings_ = ShownSettings();
    RememberRecentFile(configPath_);
  }
  SetTitleFromConfig();
}

void MainDialog::SaveConfigAs() {
  if (shell_.ChooseConfigFile(configPath_, false))
    SaveTo(configPath_);
  SetTitleFromConfig();
}

void MainDialog::SaveConfig() {
  if (configPath_.empty()) {
    SaveConfigAs();
    return;
  }
  if (SaveTo(configPath_))
    messages_.Report(configPath_, "Saved Settings", MessageIcon::Information);
}

void MainDialog::Options() {
  OptionsDialog dialog(shell_, options_.imageEditorPath, options_.thumbnailCreatorPath, this);
  if (runTool_(dialog) != QDialog::Accepted)
    return;
  IniOptions chosen = options_;
  chosen.imageEditorPath = dialog.editorPath();
  chosen.thumbnailCreatorPath = dialog.creatorPath();
  // The new paths hold for this run even when they could not be kept for the next.
  options_ = std::move(chosen);
  KeepOptions();
}

void MainDialog::KeepOptions() {
  if (const Status written = WriteOptions(iniPath_, options_); !written) {
    messages_.Error(WithSystemReason("Couldn't write the options to " + iniPath_ + ".", iniPath_,
                                     written.reason()),
                    "Error", MessageIcon::Error);
  }
}

WindowPlace* MainDialog::KeptPlace(const QDialog& dialog) {
  // The tool windows by their resource ids.
  const int id = dialog.objectName().toInt();
  switch (id) {
    case 134:
      return &options_.batchRenameWindow;
    case 136:
      return &options_.editorWindow;
    case 140:
      return &options_.makeThumbnailsWindow;
    default:
      return nullptr;
  }
}

void MainDialog::done(int result) {
  if (const WindowPlace place = PlaceOf(this); place.known()) {
    options_.mainWindow = place;
    KeepOptions();
  }
  QDialog::done(result);
}

void MainDialog::ShowRecentFiles() {
  recentMenu_->clear();
  int number = 0;
  for (const std::string& path : options_.recentFiles) {
    if (path.empty())
      continue;
    ++number;
    QAction* open = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(number).arg(
        ToQ(FileNamePart(path)).replace(QLatin1Char('&'), QLatin1String("&&"))));
    open->setToolTip(ToQ(path));
    open->setObjectName(QStringLiteral("recent%1").arg(number));
    connect(open, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  recentMenu_->menuAction()->setEnabled(number > 0);
  if (number == 0)
    return;
  recentMenu_->addSeparator();
  QAction* clear = recentMenu_->addAction(QStringLiteral("&Clear List"));
  clear->setObjectName(QStringLiteral("clearRecent"));
  connect(clear, &QAction::triggered, this, [this] {
    options_.recentFiles = {};
    KeepOptions();
    ShowRecentFiles();
  });
}

void MainDialog::RememberRecentFile(const std::string& path) {
  AddRecentFile(options_.recentFiles, path);
  KeepOptions();
  ShowRecentFiles();
}

void MainDialog::OpenRecentFile(const std::string& path) {
  if (!PathExists(path)) {
    messages_.Warn(path + "\ndoesn't exist any more: it is taken off the list of recent files.",
                   kAppName, MessageIcon::Warning);
    RemoveRecentFile(options_.recentFiles, path);
    KeepOptions();
    ShowRecentFiles();
    return;
  }
  OpenConfigFile(path);
}

void MainDialog::BatchRename() {
  BatchRenameDialog dialog(messages_, desktop_, choosers_, journalDir_, this);
  runTool_(dialog);
}

void MainDialog::ThumbnailCreator() {
  if (options_.thumbnailCreatorPath.empty()) {
    messages_.Error("You must select a thumbnail creator in the options menu.");
    Options();
    return;
  }
  StartTool("thumbnail creator", options_.thumbnailCreatorPath);
}

void MainDialog::ImageEditor() {
  if (options_.imageEditorPath.empty()) {
    messages_.Error("You must select an image editor in the options menu.");
    Options();
    return;
  }
  StartTool("image editor", options_.imageEditorPath);
}

void MainDialog::StartTool(const char* tool, const std::string& program) {
  if (const Status started = desktop_.StartProgram(program, {}); !started) {
    messages_.Error(WithSystemReason("Couldn't start the " + std::string(tool) + ".", program,
                                     started.reason()),
                    "Error", MessageIcon::Error);
  }
}

void MainDialog::ThumbnailsFileEditorCommand() {
  ThumbnailsFileEditor editor(messages_, desktop_, choosers_, {}, this);
  runTool_(editor);
}

void MainDialog::MakeThumbnails() {
  // The fields start from what the pages show now, stored or not.
  pathsPage_->UpdateData(true);
  pathsPage_->StoreThumbField();
  if (imageLayoutPage_ != nullptr)
    imageLayoutPage_->UpdateData(true);
  MakeThumbnailsDialog::Values values;
  values.photosDir = settings_.added.photosDir;
  values.thumbDir = settings_.paths.thumbDir;
  values.prefix = settings_.paths.thumbPrefix;
  values.maxWidth = settings_.imageLayout.cellWidth;
  values.maxHeight = settings_.imageLayout.cellHeight;
  MakeThumbnailsDialog dialog(
      messages_, choosers_, values,
      [this](const std::string& thumbDir, const std::string& prefix) {
        pathsPage_->UpdateData(true);
        pathsPage_->StoreThumbField();
        settings_.paths.thumbDir = thumbDir;
        settings_.paths.thumbPrefix = prefix;
        // The gallery is built from the thumbnails folder, not from a thumbnails file.
        settings_.paths.useThumbsFile = false;
        pathsPage_->UpdateData(false);
        pathsPage_->ShowLoadedSettings();
      },
      this);
  runTool_(dialog);
}

void MainDialog::Help() {
  // The working directory of the moment first, then the installed page.
  const std::string page = HelpPageLocation(CurrentDirectory(), installedHelpPages_);
  if (page.empty() || !desktop_.OpenDocument(page)) {
    messages_.Error("Error opening help file!", "Error", MessageIcon::Error);
  }
}

}  // namespace orv::gui
