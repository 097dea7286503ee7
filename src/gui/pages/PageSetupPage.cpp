/*
 * Builds a settings tab whose controls work directly on a PageSetupSettings object that must
 * outlive it. Four group methods create the controls and register them with controls_. The
 * constructor then fills the edits and sets up what the bindings do not cover: the rule boxes'
 * dependence on the page links, and the label describing the header font. Check boxes, colours and
 * the font choice write to the settings at once, edits only in UpdateData(true). After a load,
 * ShowLoadedFields refreshes the controls, and ShowLoadedSettings also applies the page links
 * rule.
 */
#include "gui/pages/PageSetupPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "gui/DialogLayout.h"

#include "core/settings/HeaderFont.h"
#include "core/settings/Validation.h"

namespace orv::gui {

namespace {

// Object names come from these numbers and the tool tips refer to them, so a number may occur only
// once in this page. Another page may reuse it: 1098 is also a check box in LinksScriptsPage.
enum ControlId : int {
  kHeaderText = 1009,
  kStartFileName = 1010,
  kPageTitle = 1011,
  kFont = 1016,
  kPageBgButton = 1021,
  kPageBgSwatch = 1022,
  kFontDescription = 1025,
  kStartNumber = 1033,
  kHeaderPadding = 1038,
  kHeaderSpacing = 1039,
  kHeaderBorder = 1040,
  kBorderLightButton = 1041,
  kBorderDarkButton = 1042,
  kBorderLightSwatch = 1043,
  kBorderDarkSwatch = 1044,
  kTableBgButton = 1045,
  kTableBgSwatch = 1046,
  kCellBgButton = 1047,
  kCellBgSwatch = 1048,
  kRuleColourButton = 1056,
  kPageLinksAbove = 1057,
  kPageLinksBelow = 1058,
  kExtraText = 1060,
  kOpenInNewWindow = 1061,
  kHeaderWidth = 1062,
  kBelowTopLinks = 1082,
  kAboveTopLinks = 1083,
  kRuleSize = 1084,
  kRuleShade = 1085,
  kRuleWidth = 1086,
  kBelowBottomLinks = 1088,
  kAboveBottomLinks = 1089,
  kRuleColourSwatch = 1092,
  kExtraTextUseHeaderFont = 1098,
};

// The maximum length given to the extra text edit. Whatever the edit makes of a longer loaded
// text, Exchange gives back the original until the shown text is changed.
constexpr int kExtraTextLimit = 1024;

}  // namespace

PageSetupPage::PageSetupPage(PageSetupSettings& settings, Messages& messages, Desktop&,
                             Choosers& choosers, QWidget* parent)
    : SettingsPageDialog(353, 233, parent),
      settings_(settings),
      messages_(messages),
      choosers_(choosers),
      controls_(this, choosers) {
  setObjectName(QStringLiteral("131"));
  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(6, 6, 6, 6);
  auto* left = new QVBoxLayout;
  left->addWidget(PagePropertiesGroup());
  left->addWidget(HorizontalRuleGroup());
  left->addWidget(PageLinksGroup());
  left->addStretch(1);
  columns->addLayout(left, 0);
  auto* right = new QVBoxLayout;
  right->addWidget(HeaderPropertiesGroup());
  right->addStretch(1);
  columns->addLayout(right, 1);

  controls_.Exchange(false);
  // This call and the next need all the groups built. The rule uses the boxes made by
  // HorizontalRuleGroup and PageLinksGroup, and the font description uses the label made by
  // HeaderPropertiesGroup; before that, those pointers are null.
  ApplyPageLinksRule();
  RefreshFontDescription();
  SetToolTips(
      this,
      {{kStartFileName, "The pages' name before their number: gallery gives gallery1.htm, ..."},
       {kStartNumber, "The number of the first page"},
       {kPageTitle, "The title a browser shows for the pages"},
       {kPageBgButton, "Page background: choose the colour behind every page"},
       {kHeaderText, "The header's text; HTML such as <b> works in it"},
       {kFont, "Choose the header's face, style, size, effects and colour"},
       {kFontDescription,
        "The header font: its face, then the HTML size from 1 to 7, B bold or R regular, I "
        "italic, U underlined, S struck out"},
       {kHeaderPadding, "Space inside the header's cell, in pixels"},
       {kHeaderBorder, "Width of the header table's border, in pixels"},
       {kHeaderSpacing, "Space between the header table's border and its cell, in pixels"},
       {kHeaderWidth, "The header's width, as a percentage of the page"},
       {kBorderLightButton, "Light border: the colour of the lit edges of the header's border"},
       {kBorderDarkButton, "Dark border: the colour of the shaded edges of the header's border"},
       {kTableBgButton, "Table background: the colour behind the header's table"},
       {kCellBgButton, "Cell background: the colour of the header's cell"},
       {kExtraText, "Text, or HTML, shown below the header"},
       {kRuleSize, "The rules' thickness, in pixels"},
       {kRuleWidth, "The rules' width, as a percentage of the page"},
       {kRuleColourButton, "Choose the colour of the horizontal rules"},
       {kRuleShade, "Draw the rules shaded, rather than in a solid colour"},
       {kAboveTopLinks, "A rule above the page links at the top"},
       {kBelowTopLinks, "A rule below the page links at the top"},
       {kAboveBottomLinks, "A rule above the page links at the bottom"},
       {kBelowBottomLinks, "A rule below the page links at the bottom"},
       {kPageLinksAbove, "Rows of links to the other pages above the images"},
       {kPageLinksBelow, "Rows of links to the other pages below the images"}});
  resize(sizeHint());
}

QWidget* PageSetupPage::PagePropertiesGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Page Properties", grid);
  grid->addWidget(MakeLabel("Starting HTM Filename (no ext):"), 0, 0);
  grid->addWidget(MakeLabel("Start #"), 0, 1);
  grid->addWidget(controls_.Edit(kStartFileName, EditKind::Text, settings_.startFileName), 1, 0);
  QLineEdit* startNumber = controls_.Edit(kStartNumber, EditKind::Digits, settings_.startNumber);
  // Seven digits wide on screen; this does not limit the number of characters typed.
  startNumber->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
  grid->addWidget(startNumber, 1, 1);
  grid->addWidget(MakeLabel("Title: (Shows in browser title)"), 2, 0, 1, 2);
  grid->addWidget(controls_.Edit(kPageTitle, EditKind::Text, settings_.pageTitle), 3, 0, 1, 2);
  grid->addWidget(
      controls_.Flag(kOpenInNewWindow, "Open image in new window.", settings_.openImageInNewWindow),
      4, 0, Qt::AlignBottom);
  grid->addLayout(controls_.Colour(kPageBgButton, "P- Bk", kPageBgSwatch, settings_.pageBgColour),
                  4, 1);
  return group;
}

QWidget* PageSetupPage::HeaderPropertiesGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Header Properties", grid);
  grid->addWidget(MakeLabel("Header Text:"), 0, 0);
  grid->addWidget(controls_.Edit(kHeaderText, EditKind::Text, settings_.headerText), 0, 1, 1, 3);

  QPushButton* font = MakeButton(kFont, "Font");
  connect(font, &QPushButton::clicked, this, &PageSetupPage::ChooseHeaderFont);
  fontDescription_ = new QLabel;
  // MakeLabel sets no object name, so this label is built by hand and named with the id that the
  // tool tip list uses.
  fontDescription_->setObjectName(QString::number(kFontDescription));
  // A face name from a config file is shown as it stands, never read as markup.
  fontDescription_->setTextFormat(Qt::PlainText);
  fontDescription_->setAlignment(Qt::AlignCenter);
  fontDescription_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  fontDescription_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 20);
  grid->addWidget(font, 1, 0);
  grid->addWidget(fontDescription_, 1, 1, 1, 3);

  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  // Makes a digits-only edit, six digits wide. The binding keeps the address of the setting
  // itself, so it does not depend on this lambda, which ends with the method.
  auto number = [&](int id, std::string& setting) {
    QLineEdit* edit = controls_.Edit(id, EditKind::Digits, setting);
    edit->setMaximumWidth(numberWidth);
    return edit;
  };
  grid->addWidget(MakeLabel("Padding"), 2, 0);
  grid->addWidget(number(kHeaderPadding, settings_.headerPadding), 2, 1);
  grid->addWidget(MakeLabel("Border"), 2, 2);
  grid->addWidget(number(kHeaderBorder, settings_.headerBorder), 2, 3);
  grid->addWidget(MakeLabel("Spacing"), 3, 0);
  grid->addWidget(number(kHeaderSpacing, settings_.headerSpacing), 3, 1);
  grid->addWidget(MakeLabel("Width"), 3, 2);
  grid->addLayout(Row({number(kHeaderWidth, settings_.headerWidth), MakeLabel("%"), nullptr}), 3,
                  3);

  auto* colours = new QHBoxLayout;
  colours->setSpacing(8);
  colours->addLayout(controls_.Colour(kBorderLightButton, "Light", kBorderLightSwatch,
                                      settings_.headerBorderLight));
  colours->addLayout(
      controls_.Colour(kBorderDarkButton, "Dark", kBorderDarkSwatch, settings_.headerBorderDark));
  colours->addLayout(
      controls_.Colour(kTableBgButton, "T - Bk", kTableBgSwatch, settings_.headerTableBgColour));
  colours->addLayout(
      controls_.Colour(kCellBgButton, "C - Bk", kCellBgSwatch, settings_.headerCellBgColour));
  grid->addLayout(colours, 4, 0, 1, 4);

  grid->addWidget(MakeLabel("Extra text below the header:"), 5, 0, 1, 4);
  QPlainTextEdit* extra = controls_.MultiLineEdit(kExtraText, kExtraTextLimit, settings_.extraText);
  extra->setMinimumHeight(fontMetrics().lineSpacing() * 4);
  grid->addWidget(extra, 6, 0, 1, 4);
  grid->addWidget(controls_.Flag(kExtraTextUseHeaderFont, "Use Same Font as Header",
                                 settings_.extraTextUseHeaderFont),
                  7, 0, 1, 4);
  // Row 6 holds the extra text, so spare height in the group goes there instead of spreading the
  // other rows apart.
  grid->setRowStretch(6, 1);
  return group;
}

// Keeps the four position boxes as members so that ApplyPageLinksRule can enable and disable them.
// Flag binds each to its own setting, and disabling a box leaves that setting alone.
QWidget* PageSetupPage::HorizontalRuleGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Horizontal Line/Break", grid);
  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  QLineEdit* size = controls_.Edit(kRuleSize, EditKind::Text, settings_.hrSize);
  size->setMaximumWidth(numberWidth);
  QLineEdit* width = controls_.Edit(kRuleWidth, EditKind::Text, settings_.hrWidth);
  width->setMaximumWidth(numberWidth);
  grid->addLayout(
      Row({MakeLabel("Size"), size, MakeLabel("Width"), width, MakeLabel("%"), nullptr}), 0, 0, 1,
      2);
  aboveTopLinks_ = controls_.Flag(kAboveTopLinks, "Above Top Links", settings_.hrAboveTopLinks);
  belowTopLinks_ = controls_.Flag(kBelowTopLinks, "Below Top Links", settings_.hrBelowTopLinks);
  aboveBottomLinks_ =
      controls_.Flag(kAboveBottomLinks, "Above Bottom Links", settings_.hrAboveBottomLinks);
  belowBottomLinks_ =
      controls_.Flag(kBelowBottomLinks, "Below Bottom Links", settings_.hrBelowBottomLinks);
  grid->addWidget(aboveTopLinks_, 1, 0);
  grid->addWidget(belowTopLinks_, 1, 1);
  grid->addWidget(aboveBottomLinks_, 2, 0);
  grid->addWidget(belowBottomLinks_, 2, 1);
  grid->addLayout(
      controls_.Colour(kRuleColourButton, "Color", kRuleColourSwatch, settings_.hrColour), 3, 0,
      Qt::AlignLeft);
  grid->addWidget(controls_.Flag(kRuleShade, "Shade", settings_.hrShade), 3, 1,
                  Qt::AlignLeft | Qt::AlignTop);
  return group;
}

// Flag sets the starting state before the connections below are made, so building the group does
// not run the rule. The constructor runs it once all the boxes exist.
QWidget* PageSetupPage::PageLinksGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Page Links Placement", grid);
  aboveImages_ = controls_.Flag(kPageLinksAbove, "Above Images", settings_.pageLinksAbove);
  belowImages_ = controls_.Flag(kPageLinksBelow, "Below Images", settings_.pageLinksBelow);
  // The flags are written by their own toggle handlers first (connected in Flag).
  connect(aboveImages_, &QCheckBox::toggled, this, &PageSetupPage::ApplyPageLinksRule);
  // Both boxes lead to the same method, which reads the settings and so need not be told which box
  // changed.
  connect(belowImages_, &QCheckBox::toggled, this, &PageSetupPage::ApplyPageLinksRule);
  grid->addWidget(aboveImages_, 0, 0);
  grid->addWidget(belowImages_, 0, 1);
  return group;
}

// Lets the rule correct the settings first, then makes the boxes follow. For example, if Above is
// off and Below is unchecked, Flag's handler stores false and both placements are off; the rule
// turns one back on and returns true, and the Above box is set from its setting. The orv:: prefix
// is needed because the plain name would find this method.
void PageSetupPage::ApplyPageLinksRule() {
  if (orv::ApplyPageLinksRule(settings_, messages_)) {
    // Without the blocker, setChecked would emit toggled, which would write the flag again and
    // call this method from within itself. The setting already holds the value, so no signal is
    // needed.
    const QSignalBlocker block(aboveImages_);
    aboveImages_->setChecked(settings_.pageLinksAbove);
  }
  // The two top rules depend on the links above the images, the two bottom rules on those below.
  // Only the enabled state changes, so a box still has its old check mark when its row of links
  // returns.
  aboveTopLinks_->setEnabled(settings_.pageLinksAbove);
  belowTopLinks_->setEnabled(settings_.pageLinksAbove);
  aboveBottomLinks_->setEnabled(settings_.pageLinksBelow);
  belowBottomLinks_->setEnabled(settings_.pageLinksBelow);
}

// The chooser starts from the current header font. The result goes straight into the settings
// without an exchange, so the label has to be refreshed here.
void PageSetupPage::ChooseHeaderFont() {
  const std::optional<FontChoice> choice = choosers_.ChooseFont(HeaderFontPreset(settings_));
  // With no choice made, the settings and the label stay as they are.
  if (!choice)
    return;
  ApplyFontChoice(settings_, *choice);
  RefreshFontDescription();
}

// Shows the font as a short text in the header's own colour. Call it after each change to the font
// settings, because the label is not bound through controls_.
void PageSetupPage::RefreshFontDescription() {
  fontDescription_->setText(ToQ(FontDescription(settings_)));
  QPalette palette = fontDescription_->palette();
  // If the setting has no colour to display, a default Rgb is used.
  const Rgb colour = settings_.headerFontColour.display().value_or(Rgb{});
  palette.setColor(QPalette::WindowText, QColor(colour.red, colour.green, colour.blue));
  fontDescription_->setPalette(palette);
  fontDescription_->update();
}

// Pass true before reading the settings, since typed text may not have reached them yet. Flags and
// colours take no part in this.
void PageSetupPage::UpdateData(bool fromControls) {
  controls_.Exchange(fromControls);
}

// ShowFlags blocks the boxes' signals, so the page links rule cannot run, and change settings,
// while they are only partly read. The rule boxes keep their enabled state until
// ApplyPageLinksRule is next called.
void PageSetupPage::ShowLoadedFields() {
  controls_.Exchange(false);
  controls_.ShowFlags();
  RefreshFontDescription();
  controls_.RepaintColours();
}

void PageSetupPage::ShowLoadedSettings() {
  ShowLoadedFields();
  // A load has applied the rule already; applying it again only sets the rule boxes.
  ApplyPageLinksRule();
}

}  // namespace orv::gui
