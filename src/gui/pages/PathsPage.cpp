/*
 * Builds the Paths tab out of the shared page widgets and moves its values between the controls
 * and two settings objects, which it holds by reference and which must outlive it. Values travel
 * by three routes. Check boxes write their flags as they toggle, while the bound edits wait for
 * UpdateData to carry them one way or the other. The thumbnails field stands for two settings in
 * turn, picked by useThumbsFile, so it has handling of its own: StoreThumbField, the toggle
 * handler, its chooser and OnEdit.
 */
#include "gui/pages/PathsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/DialogLayout.h"
#include "gui/FileDrops.h"
#include "gui/LimitedEdits.h"
#include "gui/pages/PageWidgets.h"
#include "gui/tools/ThumbnailsFileEditor.h"

namespace orv::gui {

namespace {

// Q and S convert between the settings' std::string and QString as UTF-8, in opposite directions.
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QLineEdit* edit) {
  return edit->text().toStdString();
}

// A check box that keeps its flag current.
void BindFlag(QCheckBox* box, bool& flag) {
  // The handler keeps a reference to the flag, so the flag must outlive the box. With the box as
  // context, the connection ends when the box is destroyed.
  QObject::connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag = on; });
}

}  // namespace

// Qt::Widget lets the dialog sit inside its parent instead of opening as a window. BuildControls
// has to run first, since the later steps use the pointers it sets. The check boxes and the
// thumbnails field are filled here, but the bound edits are not: they need UpdateData(false)
// before any UpdateData(true), which would otherwise store their empty texts.
PathsPage::PathsPage(PathsSettings& settings, AddedSettings& album, Messages& messages,
                     Desktop& desktop, Choosers& choosers, DialogRunner runDialog, QWidget* parent)
    : QDialog(parent, Qt::Widget),
      settings_(settings),
      album_(album),
      messages_(messages),
      desktop_(desktop),
      choosers_(choosers),
      shell_(messages, desktop, choosers),
      runDialog_(std::move(runDialog)) {
  setObjectName(IdName(130));
  BuildControls();
  ShowFlags();
  thumbDirOrFile_->setText(Q(settings_.useThumbsFile ? settings_.thumbsFile : settings_.thumbDir));
}

// Runs once, from the constructor. It creates the controls group by group, places them, and
// connects them last; the first values are shown afterwards by the constructor.
void PathsPage::BuildControls() {
  QGridLayout* directories = nullptr;
  QGroupBox* directoryGroup = MakeGroup("Directory paths: (Example /var/www/html)", directories);
  PathRow output =
      AddPathRow(directories, 0, "HTM OutPut Directory:", kOutputDir, kOutputDirBrowse);
  PathRow thumbs = AddPathRow(directories, 1, "Thumbnails Directory or File:", kThumbDirOrFile,
                              kThumbDirOrFileBrowse);
  outputDir_ = output.edit;
  thumbDirOrFile_ = thumbs.edit;
  edit_ = MakeSmallButton(kEdit, "Edit");
  // The label, field and "..." button of a path row come first, so "Edit" goes into column 3 of
  // the thumbnails row, and the check box below spans all four columns.
  directories->addWidget(edit_, 1, 3);
  useThumbsFile_ =
      MakeCheck(kUseThumbsFile,
                "Use Thumbnails File (Created with the Thumbnails File Editor in the Tools Menu)");
  directories->addWidget(useThumbsFile_, 2, 0, 1, 4);

  QGridLayout* types = nullptr;
  QGroupBox* typeGroup = MakeGroup("", types);
  typeJpg_ = MakeCheck(kTypeJpg, "jpg");
  typeJpeg_ = MakeCheck(kTypeJpeg, "jpeg");
  typeGif_ = MakeCheck(kTypeGif, "gif");
  types->addLayout(Row({typeJpg_, typeJpeg_, typeGif_, nullptr}), 0, 0);

  QGridLayout* web = nullptr;
  QGroupBox* webGroup = MakeGroup("Web Paths (Example: ../images)", web);
  PathRow thumbWeb = AddPathRow(web, 0, "Thumbnails Web Path:", kThumbWebPath, kThumbWebPathBrowse);
  PathRow fullSize =
      AddPathRow(web, 1, "Full Size Images Web Path:", kFullSizeWebPath, kFullSizeWebPathBrowse);
  PathRow bgImage =
      AddPathRow(web, 2, "Background Image Web Path:", kBgImageWebPath, kBgImageBrowse);
  thumbWebPath_ = thumbWeb.edit;
  fullSizeWebPath_ = fullSize.edit;
  bgImageWebPath_ = bgImage.edit;

  thumbPrefix_ = MakeEdit(kThumbPrefix, EditKind::Text, 11);
  // Measured in the page's font, so the field scales with it: sixteen x's of width for a limit of
  // 11.
  thumbPrefix_->setMaximumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 16);
  auto* prefix = new QVBoxLayout;
  prefix->addWidget(MakeLabel("Thumbnail\nprefix:"));
  prefix->addWidget(thumbPrefix_);
  prefix->addStretch(1);

  openFirstPage_ = MakeCheck(kOpenFirstPage, "Open First Page When Done.");

  QGridLayout* photos = nullptr;
  QGroupBox* photosGroup = MakeGroup("Album View", photos);
  PathRow photosRow = AddPathRow(photos, 0, "Photos Folder:", kPhotosDir, kPhotosDirBrowse);
  photosDir_ = photosRow.edit;

  auto* webRow = new QHBoxLayout;
  webRow->addWidget(webGroup, 1);
  webRow->addLayout(prefix);
  // The controls get their parent here: adding the groups and rows to a layout installed on the
  // page makes the page own their widgets.
  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(6, 6, 6, 6);
  page->addWidget(directoryGroup);
  page->addWidget(typeGroup);
  page->addLayout(webRow);
  page->addWidget(openFirstPage_);
  page->addWidget(photosGroup);
  page->addStretch(1);

  // A folder dragged from the file manager fills a folder field as its chooser would.
  AcceptFolderDrops(outputDir_);
  AcceptFolderDrops(photosDir_);
  // The two web path fields pass true here and to BrowseForFolder below, while the plain folder
  // fields use false there. The thumbnails field and the background image are left out, as both
  // can name a file.
  AcceptFolderDrops(thumbWebPath_, true);
  AcceptFolderDrops(fullSizeWebPath_, true);
  SetToolTips(this,
              {{kOutputDir, "The folder the HTML pages are written into"},
               {kOutputDirBrowse, "Choose the folder for the pages"},
               {kThumbDirOrFile,
                "The folder of the thumbnails or, with \u201cUse Thumbnails File\u201d checked, "
                "a thumbnails file made with the Thumbnails File Editor"},
               {kThumbDirOrFileBrowse, "Choose the thumbnails folder, or the thumbnails file"},
               {kEdit, "Open the thumbnails file in the Thumbnails File Editor"},
               {kThumbWebPath,
                "Where the pages find the thumbnails: the folder as a link from a page reads "
                "it, such as ../thumbs"},
               {kThumbWebPathBrowse, "Choose the thumbnails folder as the pages will see it"},
               {kFullSizeWebPath,
                "Where the pages find the full-size images that the thumbnails link to, such "
                "as ../images; each image is the thumbnail's name without the prefix"},
               {kFullSizeWebPathBrowse, "Choose the folder of the full-size images"},
               {kBgImageWebPath,
                "The background image of every page, as a link from a page reads it, such as "
                "../images/bg.gif; empty for none"},
               {kBgImageBrowse, "Choose the background image"},
               {kThumbPrefix,
                "The start that thumbnail names have and full-size names lack: tn_ for "
                "tn_beach.jpg and beach.jpg"},
               {kOpenFirstPage, "Open the first page in the browser after Create Pages"},
               {kPhotosDir, "The folder of photos an Album View gallery is made from"}});

  BindFlag(typeJpg_, settings_.typeJpg);
  BindFlag(typeJpeg_, settings_.typeJpeg);
  BindFlag(typeGif_, settings_.typeGif);
  BindFlag(openFirstPage_, settings_.openFirstPage);
  // Not bound like the other four: this toggle must also swap the text of the thumbnails field,
  // which BindFlag would not do.
  connect(useThumbsFile_, &QCheckBox::toggled, this, &PathsPage::OnUseThumbsFileToggled);

  // Both choosers are virtual, so a click runs a derived class's override where there is one.
  connect(output.browse, &QPushButton::clicked, this, &PathsPage::ChooseOutputDir);
  connect(thumbs.browse, &QPushButton::clicked, this, &PathsPage::ChooseThumbDirOrFile);
  // A web path names a place as the pages see it: its chooser opens there, from the output
  // directory.
  const auto webStart = [this](const QLineEdit* field) {
    // Both texts are read at the click, so an output directory that was typed but not yet stored
    // already counts.
    return ChooserStart(S(field), S(outputDir_));
  };
  // webStart is captured by copy because the local is gone by the time of a click.
  connect(thumbWeb.browse, &QPushButton::clicked, this, [this, webStart] {
    shell_.BrowseForFolder("Select Thumbnails Web Path", thumbWebPath_, true,
                           webStart(thumbWebPath_));
  });
  connect(fullSize.browse, &QPushButton::clicked, this, [this, webStart] {
    shell_.BrowseForFolder("Select Image Web Path", fullSizeWebPath_, true,
                           webStart(fullSizeWebPath_));
  });
  connect(bgImage.browse, &QPushButton::clicked, this,
          [this, webStart] { shell_.ChooseAnyFile(bgImageWebPath_, webStart(bgImageWebPath_)); });
  connect(edit_, &QPushButton::clicked, this, &PathsPage::OnEdit);
  connect(photosRow.browse, &QPushButton::clicked, this,
          [this] { shell_.BrowseForFolder("Select Photos Folder", photosDir_, false); });
}

// Shows the flags without running the toggle handlers. The block on useThumbsFile_ matters most:
// if loaded settings turn the flag on while the box is still off, OnUseThumbsFileToggled(true)
// would write the field's old text over the thumbDir just loaded. As that handler stays silent,
// the "Edit" button is enabled or disabled here by hand.
void PathsPage::ShowFlags() {
  const QSignalBlocker blockUse(useThumbsFile_);
  const QSignalBlocker blockJpg(typeJpg_);
  const QSignalBlocker blockJpeg(typeJpeg_);
  const QSignalBlocker blockGif(typeGif_);
  const QSignalBlocker blockOpen(openFirstPage_);
  openFirstPage_->setChecked(settings_.openFirstPage);
  useThumbsFile_->setChecked(settings_.useThumbsFile);
  edit_->setEnabled(settings_.useThumbsFile);
  typeJpg_->setChecked(settings_.typeJpg);
  typeJpeg_->setChecked(settings_.typeJpeg);
  typeGif_->setChecked(settings_.typeGif);
}

void PathsPage::UpdateData(bool fromControls) {
  struct Binding {
    QLineEdit* edit;
    std::string& text;
  };
  // One table serves both directions, so an edit listed here is both stored and shown. The photos
  // folder belongs to album_, the rest to settings_. The thumbnails field is absent because its
  // target changes with useThumbsFile.
  const Binding bindings[] = {
      {outputDir_, settings_.outputDir},       {fullSizeWebPath_, settings_.fullSizeWebPath},
      {thumbWebPath_, settings_.thumbWebPath}, {bgImageWebPath_, settings_.bgImageWebPath},
      {thumbPrefix_, settings_.thumbPrefix},   {photosDir_, album_.photosDir},
  };
  for (const Binding& b : bindings) {
    if (fromControls) {
      b.text = S(b.edit);
    } else {
      SetLimitedText(b.edit, Q(b.text));
    }
  }
}

// Replaces the text of the thumbnails field without storing it first. The bound edits are not
// touched; they need UpdateData(false).
void PathsPage::ShowLoadedSettings() {
  ShowFlags();
  thumbDirOrFile_->setText(Q(settings_.useThumbsFile ? settings_.thumbsFile : settings_.thumbDir));
}

// Typing in the field stores nothing by itself, so this has to run before the settings are read or
// saved. The conditional picks the setting itself, not a copy, and the assignment goes into it.
void PathsPage::StoreThumbField() {
  (settings_.useThumbsFile ? settings_.thumbsFile : settings_.thumbDir) = S(thumbDirOrFile_);
}

// The result lands in the edit; settings_.outputDir takes it at the next UpdateData(true).
void PathsPage::ChooseOutputDir() {
  shell_.BrowseForFolder("Select HTM Folder", outputDir_, false);
}

// In file mode the chooser is handed both the edit and the setting. The folder chooser gets the
// edit alone, so thumbDir is copied from it afterwards, with whatever text the field then holds.
void PathsPage::ChooseThumbDirOrFile() {
  if (settings_.useThumbsFile) {
    shell_.ChooseTextFile(true, thumbDirOrFile_, settings_.thumbsFile);
    return;
  }
  shell_.BrowseForFolder("Select Thumbnails Folder", thumbDirOrFile_, false);
  settings_.thumbDir = S(thumbDirOrFile_);
}

// The field still shows the value of the previous mode, so its text is saved there before the
// other one replaces it. With thumbDir "/a" and thumbsFile "/b.txt", typing "/c" and checking the
// box sets thumbDir to "/c" and shows "/b.txt"; unchecking it brings "/c" back.
void PathsPage::OnUseThumbsFileToggled(bool on) {
  // The field keeps what was last typed for each of the two values.
  (on ? settings_.thumbDir : settings_.thumbsFile) = S(thumbDirOrFile_);
  settings_.useThumbsFile = on;
  thumbDirOrFile_->setText(Q(on ? settings_.thumbsFile : settings_.thumbDir));
  edit_->setEnabled(on);
}

void PathsPage::OnEdit() {
  if (!settings_.useThumbsFile)
    return;
  // Stored first, so the editor opens the path as typed even if nothing has saved it yet. An empty
  // path opens nothing.
  settings_.thumbsFile = S(thumbDirOrFile_);
  if (settings_.thumbsFile.empty())
    return;
  // The editor lives on the stack, so runDialog_ must be finished with it when it returns. Its
  // parent is the top-level window, not this embedded page.
  ThumbnailsFileEditor editor(messages_, desktop_, choosers_, settings_.thumbsFile, window());
  runDialog_(editor);
}

}  // namespace orv::gui
