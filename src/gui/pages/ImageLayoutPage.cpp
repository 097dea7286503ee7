#include "gui/pages/ImageLayoutPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "gui/DialogLayout.h"

namespace orv::gui {

namespace {

enum ControlId : int {
  kRows = 1006,
  kCols = 1007,
  kCellBgButton = 1023,
  kCellBgSwatch = 1024,
  kPadding = 1026,
  kSpacing = 1027,
  kBorder = 1028,
  kBorderLightButton = 1029,
  kBorderLightSwatch = 1030,
  kBorderDarkButton = 1031,
  kBorderDarkSwatch = 1032,
  kCellWidth = 1034,
  kCellHeight = 1035,
  kTableBgButton = 1036,
  kTableBgSwatch = 1037,
  kUseFilenameAsDescription = 1059,
  kFrameView = 1090,
  kGalleryView = 1091,
  kBannerFullLength = 1092,
  kContentsFullLength = 1093,
  kBannerResizable = 1096,
  kContentsResizable = 1097,
};

constexpr int kGridDigits = 2;

}  // namespace

ImageLayoutPage::ImageLayoutPage(ImageLayoutSettings& settings, Messages&, Desktop&,
                                 Choosers& choosers, QWidget* parent)
    : SettingsPageDialog(349, 235, parent), settings_(settings), controls_(this, choosers) {
  setObjectName(QStringLiteral("132"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  QGridLayout* grid = nullptr;
  QGroupBox* setup = MakeGroup("Images Layout Setup", grid);
  outer->addWidget(setup);
  outer->addStretch(1);

  QRadioButton* gallery = MakeRadio(kGalleryView, "Gallery View");
  QRadioButton* frame = MakeRadio(kFrameView, "Frame View");
  controls_.RadioPair(gallery, frame, settings_.galleryView);
  connect(gallery, &QRadioButton::toggled, this, &ImageLayoutPage::ApplyViewRule);
  grid->addLayout(Row({gallery, frame, nullptr}), 0, 0, 1, 2);
  grid->addWidget(TableCellGroup(), 1, 0);
  grid->addWidget(FrameGroup(), 1, 1, Qt::AlignTop);
  grid->addWidget(controls_.Flag(kUseFilenameAsDescription, "Use Filename as Description.",
                                 settings_.useFilenameAsDescription),
                  2, 0, 1, 2);
  grid->setColumnStretch(0, 1);

  controls_.Exchange(false);
  ApplyViewRule();
  SetToolTips(
      this,
      {{kGalleryView, "Numbered pages, each with its table of thumbnails"},
       {kFrameView,
        "A frameset: a banner, the numbered pages in a contents frame, and the full-size "
        "images in a main frame"},
       {kRows, "Rows of thumbnails on a page"},
       {kCols, "Thumbnails in a row (Frame View has one)"},
       {kCellWidth, "The width of each image cell, in pixels"},
       {kCellHeight, "The height of each image cell, in pixels"},
       {kPadding, "Space inside each image cell, in pixels"},
       {kSpacing, "Space between the image cells, in pixels"},
       {kBorder, "Width of the image table's border, in pixels"},
       {kTableBgButton, "Table background: the colour behind the image table"},
       {kCellBgButton, "Cell background: the colour of each image cell"},
       {kBorderLightButton, "Light border: the colour of the lit edges of the image table"},
       {kBorderDarkButton, "Dark border: the colour of the shaded edges of the image table"},
       {kBannerFullLength, "The banner spans the whole width, above the other two frames"},
       {kContentsFullLength, "The contents frame spans the whole height, beside the other two"},
       {kBannerResizable, "The reader may drag the banner's edge"},
       {kContentsResizable, "The reader may drag the contents frame's edge"},
       {kUseFilenameAsDescription, "Show each image's file name under its thumbnail"}});
  resize(sizeHint());
}

QWidget* ImageLayoutPage::TableCellGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Table/Cell Properties", grid);
  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  auto number = [&](int id, std::string& setting, int maxLength = 0) {
    QLineEdit* edit = controls_.Edit(id, EditKind::Digits, setting, maxLength);
    edit->setMaximumWidth(numberWidth);
    return edit;
  };
  QLineEdit* cols = number(kCols, settings_.imageCols, kGridDigits);
  cols_ = cols;
  grid->addWidget(MakeLabel("Rows"), 0, 0);
  grid->addWidget(number(kRows, settings_.imageRows, kGridDigits), 0, 1);
  grid->addWidget(MakeLabel("Cols"), 0, 2);
  grid->addWidget(cols, 0, 3);
  grid->addWidget(MakeLabel("Width"), 1, 0);
  grid->addWidget(number(kCellWidth, settings_.cellWidth), 1, 1);
  grid->addWidget(MakeLabel("Height"), 1, 2);
  grid->addWidget(number(kCellHeight, settings_.cellHeight), 1, 3);
  grid->addWidget(MakeLabel("Padding"), 2, 0);
  grid->addWidget(number(kPadding, settings_.imagePadding), 2, 1);
  grid->addWidget(MakeLabel("Spacing"), 2, 2);
  grid->addWidget(number(kSpacing, settings_.imageSpacing), 2, 3);
  grid->addWidget(MakeLabel("Border"), 3, 0);
  grid->addWidget(number(kBorder, settings_.imageBorder), 3, 1);
  grid->setColumnStretch(4, 1);

  auto* colours = new QHBoxLayout;
  colours->setSpacing(8);
  colours->addLayout(
      controls_.Colour(kTableBgButton, "T- Bk", kTableBgSwatch, settings_.imageTableBgColour));
  colours->addLayout(
      controls_.Colour(kCellBgButton, "C - Bk", kCellBgSwatch, settings_.imageCellBgColour));
  colours->addLayout(controls_.Colour(kBorderLightButton, "Light", kBorderLightSwatch,
                                      settings_.imageBorderLight));
  colours->addLayout(
      controls_.Colour(kBorderDarkButton, "Dark", kBorderDarkSwatch, settings_.imageBorderDark));
  colours->addStretch(1);
  grid->addLayout(colours, 4, 0, 1, 5);
  return group;
}

QWidget* ImageLayoutPage::FrameGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Frame Properties", grid);
  QRadioButton* banner = MakeRadio(kBannerFullLength, "Banner Full Length");
  QRadioButton* contents = MakeRadio(kContentsFullLength, "Contents Full Length");
  controls_.RadioPair(banner, contents, settings_.bannerFullLength);
  QCheckBox* bannerResizable =
      controls_.Flag(kBannerResizable, "Banner Resizable", settings_.bannerResizable);
  QCheckBox* contentsResizable =
      controls_.Flag(kContentsResizable, "Contents Resizable", settings_.contentsResizable);
  frameControls_ = {banner, contents, bannerResizable, contentsResizable};
  for (int row = 0; row < static_cast<int>(frameControls_.size()); ++row) {
    grid->addWidget(frameControls_[row], row, 0);
  }
  return group;
}

void ImageLayoutPage::ApplyViewRule() {
  const bool frameView = !settings_.galleryView;
  cols_->setEnabled(!frameView);
  for (QWidget* control : frameControls_)
    control->setEnabled(frameView);
}

void ImageLayoutPage::UpdateData(bool fromControls) {
  controls_.Exchange(fromControls);
}

void ImageLayoutPage::ShowLoadedSettings() {
  controls_.Exchange(false);
  controls_.ShowFlags();
  ApplyViewRule();
  controls_.RepaintColours();
}

}  // namespace orv::gui
