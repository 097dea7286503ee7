/*
 * Builds a settings tab whose controls are tied directly to the fields of a LinksScriptsSettings
 * object that must outlive the page. The constructor builds two groups, which register their
 * controls with controls_, and then fills the edits from the settings. After that, the check box
 * and the colour buttons write to the settings at once, while typed text reaches them through
 * UpdateData(true). When the settings have been changed by a load, ShowLoadedSettings brings the
 * controls back in step.
 */
#include "gui/pages/LinksScriptsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/DialogLayout.h"

namespace orv::gui {

namespace {

// The numbers become the controls' object names, so each must be unique within this page.
// PageSetupPage uses some of the same numbers for other controls: 1045 is a button there.
enum ControlId : int {
  kLinksFile = 1045,
  kTableBgButton = 1046,
  kTableBgSwatch = 1047,
  kCellBgButton = 1048,
  kPadding = 1049,
  kSpacing = 1050,
  kBorder = 1051,
  kBorderLightSwatch = 1052,
  kBorderDarkSwatch = 1053,
  kBorderLightButton = 1054,
  kBorderDarkButton = 1055,
  kCellBgSwatch = 1056,
  kWidth = 1063,
  kHeadSectionFile = 1074,
  kBodySectionFile = 1075,
  kChooseLinksFile = 1076,
  kChooseHeadSectionFile = 1077,
  kChooseBodySectionFile = 1078,
  kEditLinksFile = 1079,
  kEditHeadSectionFile = 1080,
  kEditBodySectionFile = 1081,
  kImagesHrefFile = 1087,
  kChooseImagesHrefFile = 1090,
  kEditImagesHrefFile = 1091,
  kUseHeaderFont = 1098,
};

}  // namespace

// The groups must exist before the exchange, because Exchange(false) fills only the edits they
// have registered. The tool tips refer to those controls by id, so they come later as well. The
// resize is last so that sizeHint can take account of the finished layout's minimum size.
LinksScriptsPage::LinksScriptsPage(LinksScriptsSettings& settings, Messages& messages,
                                   Desktop& desktop, Choosers& choosers, QWidget* parent)
    : SettingsPageDialog(353, 233, parent),
      settings_(settings),
      shell_(messages, desktop, choosers),
      controls_(this, choosers) {
  setObjectName(QStringLiteral("133"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(LinksGroup());
  outer->addWidget(FilesGroup());
  outer->addStretch(1);
  controls_.Exchange(false);
  SetToolTips(
      this, {{kLinksFile,
              "A text file of pairs of lines, a link's text and then its address, shown as a table "
              "below the header"},
             {kHeadSectionFile, "A file whose text goes into the head of every page: scripts, CSS"},
             {kBodySectionFile, "A file whose text goes at the start of every page's body"},
             {kImagesHrefFile,
              "A file whose text goes into every image's link, such as target=\"_blank\""},
             {kEditLinksFile, "Open the file in the text editor"},
             {kEditHeadSectionFile, "Open the file in the text editor"},
             {kEditBodySectionFile, "Open the file in the text editor"},
             {kEditImagesHrefFile, "Open the file in the text editor"},
             {kChooseLinksFile, "Choose the file"},
             {kChooseHeadSectionFile, "Choose the file"},
             {kChooseBodySectionFile, "Choose the file"},
             {kChooseImagesHrefFile, "Choose the file"},
             {kPadding, "Space inside each link's cell, in pixels"},
             {kSpacing, "Space between the link cells, in pixels"},
             {kBorder, "Width of the links table's border, in pixels"},
             {kWidth, "The links table's width, as a percentage of the page"},
             {kTableBgButton, "Table background: the colour behind the links table"},
             {kCellBgButton, "Cell background: the colour of each link's cell"},
             {kBorderLightButton, "Light border: the colour of the lit edges of the links table"},
             {kBorderDarkButton, "Dark border: the colour of the shaded edges of the links table"},
             {kUseHeaderFont, "Write the links in the header's font face"}});
  resize(sizeHint());
}

// Binds the edit to the setting and hands both to shell_ on a click, as the two can differ between
// exchanges. The lambdas capture setting by reference, which stays good after this method returns
// because it refers to the caller's string. That string must live as long as the page, so a local
// or temporary one will not do.
QLayout* LinksScriptsPage::FileField(int editId, int editButtonId, int chooseButtonId,
                                     std::string& setting) {
  QLineEdit* edit = controls_.Edit(editId, EditKind::Text, setting);
  QPushButton* editButton = MakeSmallButton(editButtonId, "Edit");
  QPushButton* choose = MakeSmallButton(chooseButtonId, "...");
  connect(editButton, &QPushButton::clicked, this,
          [this, edit, &setting] { shell_.EditInNotepad(edit, setting); });
  connect(choose, &QPushButton::clicked, this,
          [this, edit, &setting] { shell_.ChooseTextFile(true, edit, setting); });
  auto* row = new QHBoxLayout;
  row->setSpacing(4);
  row->addWidget(edit, 1);
  row->addWidget(editButton);
  row->addWidget(choose);
  return row;
}

QWidget* LinksScriptsPage::LinksGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Links Information", grid);
  grid->addWidget(MakeLabel("Links File: (goes below the header)"), 0, 0);
  grid->addLayout(FileField(kLinksFile, kEditLinksFile, kChooseLinksFile, settings_.linksFile), 1,
                  0);

  // Room for six digits. This narrows the box on screen and does not limit how many characters can
  // be typed.
  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  auto number = [&](int id, EditKind kind, std::string& setting) {
    QLineEdit* edit = controls_.Edit(id, kind, setting);
    edit->setMaximumWidth(numberWidth);
    return edit;
  };
  // Width is bound as text, where the other three are digits-only edits. The closing nullptr
  // becomes a stretch, which keeps the fields packed to the left.
  grid->addLayout(
      Row({MakeLabel("Padding"), number(kPadding, EditKind::Digits, settings_.linksPadding),
           MakeLabel("Spacing"), number(kSpacing, EditKind::Digits, settings_.linksSpacing),
           MakeLabel("Border"), number(kBorder, EditKind::Digits, settings_.linksBorder),
           MakeLabel("Width"), number(kWidth, EditKind::Text, settings_.linksWidth), MakeLabel("%"),
           nullptr}),
      2, 0);

  auto* colours = new QHBoxLayout;
  colours->setSpacing(8);
  colours->addLayout(
      controls_.Colour(kTableBgButton, "T - Bk", kTableBgSwatch, settings_.linksTableBgColour));
  colours->addLayout(
      controls_.Colour(kCellBgButton, "C - Bk", kCellBgSwatch, settings_.linksCellBgColour));
  colours->addLayout(
      controls_.Colour(kBorderDarkButton, "Dark", kBorderDarkSwatch, settings_.linksBorderDark));
  colours->addLayout(controls_.Colour(kBorderLightButton, "Light", kBorderLightSwatch,
                                      settings_.linksBorderLight));
  // The stretch takes the spare width and so pushes the check box to the right end of the row.
  colours->addStretch(1);
  colours->addWidget(
      controls_.Flag(kUseHeaderFont, "Use Same Font as Header", settings_.linksUseHeaderFont), 0,
      Qt::AlignBottom);
  grid->addLayout(colours, 3, 0);
  return group;
}

QWidget* LinksScriptsPage::FilesGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Scripts/CSS/Href/Misc Files", grid);
  grid->addWidget(MakeLabel("Goes in Head Section:"), 0, 0);
  grid->addLayout(FileField(kHeadSectionFile, kEditHeadSectionFile, kChooseHeadSectionFile,
                            settings_.headSectionFile),
                  0, 1);
  grid->addWidget(MakeLabel("Goes in Body Section:"), 1, 0);
  grid->addLayout(FileField(kBodySectionFile, kEditBodySectionFile, kChooseBodySectionFile,
                            settings_.bodySectionFile),
                  1, 1);
  grid->addWidget(MakeLabel("Images Href Section:"), 2, 0);
  grid->addLayout(FileField(kImagesHrefFile, kEditImagesHrefFile, kChooseImagesHrefFile,
                            settings_.imagesHrefFile),
                  2, 1);
  // Column 1 holds the file fields, so they take the spare width and the labels do not.
  grid->setColumnStretch(1, 1);
  return group;
}

// Moves the edits only. The check box and the colours need no call, since their handlers have
// already written the settings.
void LinksScriptsPage::UpdateData(bool fromControls) {
  controls_.Exchange(fromControls);
}

void LinksScriptsPage::ShowLoadedSettings() {
  controls_.Exchange(false);
  // linksUseHeaderFont is not in a config file: its check box keeps its state.
  controls_.ShowFlags();
  // Exchange does not cover colours, so the swatches have to be asked to repaint after a load.
  controls_.RepaintColours();
}

}  // namespace orv::gui
