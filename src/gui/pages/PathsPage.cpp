#include "gui/pages/PathsPage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "gui/DialogLayout.h"
#include "gui/LimitedEdits.h"
#include "gui/tools/ThumbnailsFileEditor.h"

namespace orv::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}
std::string S(const QLineEdit* edit) {
  return edit->text().toStdString();
}

// A check box that keeps its flag current.
void BindFlag(QCheckBox* box, bool& flag) {
  QObject::connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag = on; });
}

}  // namespace

PathsPage::PathsPage(PathsSettings& settings, AlbumSettings& album, Messages& messages,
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

void PathsPage::BuildControls() {
  const DialogUnits du(font());
  setFixedSize(du.Size(352, 222));

  AddGroupBox(this, du, QStringLiteral("Directory paths: (Example /var/www/html)"),
              {4, 4, 344, 70});
  AddLabel(this, du, QStringLiteral("HTM OutPut Directory:"), {12, 20, 104, 9});
  outputDir_ = AddEdit(this, du, kOutputDir, {118, 18, 186, 13});
  auto* outputBrowse =
      AddButton(this, du, kOutputDirBrowse, QStringLiteral("..."), {307, 18, 16, 13});
  AddLabel(this, du, QStringLiteral("Thumbnails Directory or File:"), {12, 38, 104, 9});
  thumbDirOrFile_ = AddEdit(this, du, kThumbDirOrFile, {118, 36, 186, 13});
  auto* thumbBrowse =
      AddButton(this, du, kThumbDirOrFileBrowse, QStringLiteral("..."), {307, 36, 16, 13});
  edit_ = AddButton(this, du, kEdit, QStringLiteral("Edit"), {325, 36, 20, 13});
  useThumbsFile_ = AddCheckBox(
      this, du, kUseThumbsFile,
      QStringLiteral("Use Thumbnails File (Created with the Thumbnails File Editor in the Tools "
                     "Menu)"),
      {12, 55, 332, 11});

  AddGroupBox(this, du, QString(), {4, 78, 344, 22});
  typeJpg_ = AddCheckBox(this, du, kTypeJpg, QStringLiteral("jpg"), {16, 86, 40, 10});
  typeJpeg_ = AddCheckBox(this, du, kTypeJpeg, QStringLiteral("jpeg"), {70, 86, 40, 10});
  typeGif_ = AddCheckBox(this, du, kTypeGif, QStringLiteral("gif"), {124, 86, 40, 10});

  AddGroupBox(this, du, QStringLiteral("Web Paths (Example: ../images)"), {4, 104, 262, 78});
  AddLabel(this, du, QStringLiteral("Thumbnails Web Path:"), {12, 122, 104, 9});
  thumbWebPath_ = AddEdit(this, du, kThumbWebPath, {118, 120, 126, 13});
  auto* thumbWebBrowse =
      AddButton(this, du, kThumbWebPathBrowse, QStringLiteral("..."), {246, 120, 16, 13});
  AddLabel(this, du, QStringLiteral("Full Size Images Web Path:"), {12, 142, 104, 9});
  fullSizeWebPath_ = AddEdit(this, du, kFullSizeWebPath, {118, 140, 126, 13});
  auto* fullSizeBrowse =
      AddButton(this, du, kFullSizeWebPathBrowse, QStringLiteral("..."), {246, 140, 16, 13});
  AddLabel(this, du, QStringLiteral("Background Image Web Path:"), {12, 162, 104, 9});
  bgImageWebPath_ = AddEdit(this, du, kBgImageWebPath, {118, 160, 126, 13});
  auto* bgBrowse = AddButton(this, du, kBgImageBrowse, QStringLiteral("..."), {246, 160, 16, 13});

  AddLabel(this, du, QStringLiteral("Thumbnail\nprefix:"), {278, 114, 66, 18});
  thumbPrefix_ = AddEdit(this, du, kThumbPrefix, {278, 134, 62, 13});
  LimitLineEdit(thumbPrefix_, 11, false);

  openFirstPage_ = AddCheckBox(this, du, kOpenFirstPage,
                               QStringLiteral("Open First Page When Done."), {8, 190, 160, 11});
  AddLabel(this, du, QStringLiteral("Photos Folder (Album View):"), {8, 207, 108, 9});
  photosDir_ = AddEdit(this, du, kPhotosDir, {118, 205, 186, 13});
  auto* photosBrowse =
      AddButton(this, du, kPhotosDirBrowse, QStringLiteral("..."), {307, 205, 16, 13});

  // The shared field first; the tab order follows the page from top to bottom.
  setTabOrder(outputDir_, outputBrowse);
  setTabOrder(outputBrowse, thumbDirOrFile_);
  setTabOrder(thumbDirOrFile_, thumbBrowse);
  setTabOrder(thumbBrowse, edit_);
  setTabOrder(edit_, useThumbsFile_);

  BindFlag(typeJpg_, settings_.typeJpg);
  BindFlag(typeJpeg_, settings_.typeJpeg);
  BindFlag(typeGif_, settings_.typeGif);
  BindFlag(openFirstPage_, settings_.openFirstPage);
  connect(useThumbsFile_, &QCheckBox::toggled, this, &PathsPage::OnUseThumbsFileToggled);

  connect(outputBrowse, &QPushButton::clicked, this, &PathsPage::ChooseOutputDir);
  connect(thumbBrowse, &QPushButton::clicked, this, &PathsPage::ChooseThumbDirOrFile);
  connect(thumbWebBrowse, &QPushButton::clicked, this,
          [this] { shell_.BrowseForFolder("Select Thumbnails Web Path", thumbWebPath_, true); });
  connect(fullSizeBrowse, &QPushButton::clicked, this,
          [this] { shell_.BrowseForFolder("Select Image Web Path", fullSizeWebPath_, true); });
  connect(bgBrowse, &QPushButton::clicked, this, [this] { shell_.ChooseAnyFile(bgImageWebPath_); });
  connect(edit_, &QPushButton::clicked, this, &PathsPage::OnEdit);
  connect(photosBrowse, &QPushButton::clicked, this,
          [this] { shell_.BrowseForFolder("Select Photos Folder", photosDir_, false); });
}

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

void PathsPage::ShowLoadedSettings() {
  ShowFlags();
  thumbDirOrFile_->setText(Q(settings_.useThumbsFile ? settings_.thumbsFile : settings_.thumbDir));
}

void PathsPage::StoreThumbField() {
  (settings_.useThumbsFile ? settings_.thumbsFile : settings_.thumbDir) = S(thumbDirOrFile_);
}

void PathsPage::ChooseOutputDir() {
  shell_.BrowseForFolder("Select HTM Folder", outputDir_, false);
}

void PathsPage::ChooseThumbDirOrFile() {
  if (settings_.useThumbsFile) {
    shell_.ChooseTextFile(true, thumbDirOrFile_, settings_.thumbsFile);
    return;
  }
  shell_.BrowseForFolder("Select Thumbnails Folder", thumbDirOrFile_, false);
  settings_.thumbDir = S(thumbDirOrFile_);
}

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
  settings_.thumbsFile = S(thumbDirOrFile_);
  if (settings_.thumbsFile.empty())
    return;
  ThumbnailsFileEditor editor(messages_, desktop_, choosers_, settings_.thumbsFile, window());
  runDialog_(editor);
}

}  // namespace orv::gui
