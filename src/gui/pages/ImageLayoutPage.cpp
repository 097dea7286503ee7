/*
 * Builds the page that edits the gallery's layout directly in two settings objects it holds by
 * reference. The constructor makes the view buttons and three group boxes, binds most controls to
 * their settings through controls_, and then shows the current values. Text edits pass through
 * Exchange in either direction, while the view buttons and the order list write from their own
 * signal handlers. A chosen view is stored first, and ApplyViewRule then enables the controls that
 * belong to it. After the settings are replaced from outside, ShowLoadedSettings must run so that
 * the controls match again.
 */
#include "gui/pages/ImageLayoutPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/album/AlbumRules.h"
#include "gui/DialogLayout.h"

namespace orv::gui {

namespace {

// The tool tip table in the constructor uses the same ids as the controls, so both follow a change
// here. The album's ids, from 1200 up, are in the header.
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

// Length limit of the Rows and Cols edits: two digits, so 99 at most.
constexpr int kGridDigits = 2;

}  // namespace

// The album's orders as the list shows them, and as the setting holds them.
constexpr std::pair<const char*, const char*> kOrders[] = {
    {"Listing", "listing"}, {"Name", "name"}, {"Date", "date"}};

// Both settings objects are kept by reference and must outlive the page, whose controls write into
// them for as long as it is open.
ImageLayoutPage::ImageLayoutPage(ImageLayoutSettings& settings, AddedSettings& album, Messages&,
                                 Desktop&, Choosers& choosers, QWidget* parent)
    : SettingsPageDialog(349, 235, parent),
      settings_(settings),
      album_(album),
      controls_(this, choosers) {
  setObjectName(QStringLiteral("132"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  QGridLayout* grid = nullptr;
  QGroupBox* setup = MakeGroup("Images Layout Setup", grid);
  outer->addWidget(setup);
  outer->addStretch(1);

  // Album View is a third choice; galleryView keeps the classic one meanwhile, so that a
  // reader that knows only the record opens the same settings as a classic gallery.
  galleryView_ = MakeRadio(kGalleryView, "Gallery View");
  frameView_ = MakeRadio(kFrameView, "Frame View");
  albumView_ = MakeRadio(kAlbumView, "Album View");
  // A button group is exclusive by default, so checking one view unchecks the one before it.
  auto* views = new QButtonGroup(this);
  for (QRadioButton* view : {galleryView_, frameView_, albumView_})
    views->addButton(view);
  // A change of view runs two of these handlers, one for the button going off and one for the
  // button going on. Writing is left to the one going on, so the other cannot overwrite the new
  // choice.
  connect(galleryView_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) {
      settings_.galleryView = true;
      album_.albumView = false;
    }
    ApplyViewRule();
  });
  connect(frameView_, &QRadioButton::toggled, this, [this](bool on) {
    if (on) {
      settings_.galleryView = false;
      album_.albumView = false;
    }
    ApplyViewRule();
  });
  // Coming from Frame View, this leaves galleryView false and sets albumView true, so every reader
  // of the view has to test albumView first.
  connect(albumView_, &QRadioButton::toggled, this, [this](bool on) {
    if (on)
      album_.albumView = true;
    ApplyViewRule();
  });
  grid->addLayout(Row({galleryView_, frameView_, albumView_, nullptr}), 0, 0, 1, 2);
  grid->addWidget(TableCellGroup(), 1, 0);
  auto* right = new QVBoxLayout;
  right->addWidget(FrameGroup());
  right->addWidget(AlbumGroup());
  right->addStretch(1);
  grid->addLayout(right, 1, 1);
  grid->addWidget(controls_.Flag(kUseFilenameAsDescription, "Use Filename as Description.",
                                 settings_.useFilenameAsDescription),
                  2, 0, 1, 2);
  grid->setColumnStretch(0, 1);

  // This has to follow the group builders: they create cols_, order_ and the two control lists,
  // which ShowView and ApplyViewRule use without a null check.
  controls_.Exchange(false);
  ShowView();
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
  // Comes last, when the layout holds every group and its size hint counts them all.
  resize(sizeHint());
}

QWidget* ImageLayoutPage::TableCellGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Table/Cell Properties", grid);
  // Six digits' width in the page's own font, so the number fields stay narrow but grow with the
  // font.
  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  auto number = [&](int id, std::string& setting, int maxLength = 0) {
    QLineEdit* edit = controls_.Edit(id, EditKind::Digits, setting, maxLength);
    edit->setMaximumWidth(numberWidth);
    return edit;
  };
  // Made ahead of its grid cell because ApplyViewRule needs the pointer later, to switch this one
  // edit off in Frame View.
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
  // The empty fifth column takes the spare width, which keeps labels and numbers together on the
  // left. The colour row below spans all five.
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
  // One bool stands behind both buttons, so there is no separate setting for the contents frame's
  // full length.
  controls_.RadioPair(banner, contents, settings_.bannerFullLength);
  QCheckBox* bannerResizable =
      controls_.Flag(kBannerResizable, "Banner Resizable", settings_.bannerResizable);
  QCheckBox* contentsResizable =
      controls_.Flag(kContentsResizable, "Contents Resizable", settings_.contentsResizable);
  // The list serves twice: its order gives the rows in the grid, and ApplyViewRule enables or
  // disables everything in it.
  frameControls_ = {banner, contents, bannerResizable, contentsResizable};
  for (int row = 0; row < static_cast<int>(frameControls_.size()); ++row) {
    grid->addWidget(frameControls_[row], row, 0);
  }
  return group;
}

QWidget* ImageLayoutPage::AlbumGroup() {
  QGridLayout* grid = nullptr;
  QGroupBox* group = MakeGroup("Album Properties", grid);
  order_ = new QComboBox;
  order_->setObjectName(IdName(kAlbumOrder));
  for (const auto& [text, value] : kOrders)
    order_->addItem(QString::fromUtf8(text));
  // The signal activated comes from the user's choice and not from setCurrentIndex, so ShowView
  // can move the list without writing a setting. The index is a row of kOrders, as the items were
  // added in that order: row 2, "Date", stores "date".
  connect(order_, &QComboBox::activated, this,
          [this](int index) { album_.albumOrder = kOrders[index].second; });
  QCheckBox* descending = controls_.Flag(kAlbumDescending, "Descending", album_.albumDescending);
  const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("000000"));
  QLineEdit* pageSize = controls_.Edit(kAlbumPageSize, EditKind::Digits, album_.albumPageSize, 6);
  QLineEdit* rowHeight =
      controls_.Edit(kAlbumThumbHeight, EditKind::Digits, album_.albumThumbHeight, 4);
  pageSize->setMaximumWidth(numberWidth);
  rowHeight->setMaximumWidth(numberWidth);
  QCheckBox* date = controls_.Flag(kAlbumShowDate, "Date Taken", album_.albumShowDate);
  QCheckBox* camera = controls_.Flag(kAlbumShowCamera, "Camera", album_.albumShowCamera);
  QCheckBox* original =
      controls_.Flag(kAlbumLinkOriginal, "Link to Original", album_.albumLinkOriginal);
  QLabel* orderLabel = MakeLabel("Order");
  QLabel* pageLabel = MakeLabel("Per page");
  QLabel* rowLabel = MakeLabel("Row");
  grid->addWidget(orderLabel, 0, 0);
  grid->addWidget(order_, 0, 1, 1, 2);
  grid->addWidget(descending, 0, 3);
  grid->addWidget(pageLabel, 1, 0);
  grid->addWidget(pageSize, 1, 1);
  grid->addWidget(rowLabel, 1, 2);
  grid->addWidget(rowHeight, 1, 3);
  grid->addWidget(date, 2, 0, 1, 2);
  grid->addWidget(camera, 2, 2, 1, 2);
  grid->addWidget(original, 3, 0, 1, 4);
  // The labels are listed too, so that they grey out together with their fields.
  albumControls_ = {orderLabel, order_,    descending, pageLabel, pageSize,
                    rowLabel,   rowHeight, date,       camera,    original};
  return group;
}

// Signals are blocked because the handlers are meant for the user's choices, not for showing
// stored ones. The group still unchecks the previous button. As no handler runs, callers apply the
// view rule themselves.
void ImageLayoutPage::ShowView() {
  const QSignalBlocker blockGallery(galleryView_);
  const QSignalBlocker blockFrame(frameView_);
  const QSignalBlocker blockAlbum(albumView_);
  (album_.albumView        ? albumView_
   : settings_.galleryView ? galleryView_
                           : frameView_)
      ->setChecked(true);
  // The parsed order's numeric value is used as the row, so kOrders must list its entries in the
  // sequence of AlbumOrder. A text that does not parse shows row 0, "Listing", and the setting
  // keeps that text until the user picks an order.
  const std::optional<AlbumOrder> order = ParseAlbumOrder(album_.albumOrder);
  order_->setCurrentIndex(order ? static_cast<int>(*order) : 0);
}

void ImageLayoutPage::ApplyViewRule() {
  const bool albumView = album_.albumView;
  // With galleryView false and albumView true this is false: the frame controls go off, the album
  // controls go on, and Cols stays enabled. Disabling a control leaves its setting unchanged, so
  // the values return with the view.
  const bool frameView = !settings_.galleryView && !albumView;
  cols_->setEnabled(!frameView);
  for (QWidget* control : frameControls_)
    control->setEnabled(frameView);
  for (QWidget* control : albumControls_)
    control->setEnabled(albumView);
}

// The view and the order need no exchange here, since their handlers store each choice at once.
void ImageLayoutPage::UpdateData(bool fromControls) {
  controls_.Exchange(fromControls);
}

// Exchange alone does not bring the whole page up to date: the flags, the view with the order, and
// the colour swatches each take their own step. ApplyViewRule is called explicitly because
// ShowView keeps the handlers silent.
void ImageLayoutPage::ShowLoadedSettings() {
  controls_.Exchange(false);
  controls_.ShowFlags();
  ShowView();
  ApplyViewRule();
  controls_.RepaintColours();
}

}  // namespace orv::gui
