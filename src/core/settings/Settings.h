// Every setting of the four tabs, grouped by the page that holds it, and the settings ORV adds
// beside them. The defaults come from the settings table (SettingsTable.h): construct a
// GallerySettings to get them.
#pragma once

#include <string>

#include "core/settings/AddedSettings.h"
#include "core/settings/Colour.h"
#include "core/settings/SettingKinds.h"

namespace orv {

struct PathsSettings {
  std::string outputDir;
  std::string thumbDir;
  std::string thumbsFile;
  bool useThumbsFile = false;
  std::string thumbWebPath;
  std::string fullSizeWebPath;
  std::string bgImageWebPath;
  bool typeJpg = false;
  bool typeJpeg = false;
  bool typeGif = false;
  std::string thumbPrefix;
  bool openFirstPage = false;
  friend bool operator==(const PathsSettings&, const PathsSettings&) = default;
};

struct PageSetupSettings {
  std::string startFileName;
  std::string startNumber;
  std::string pageTitle;
  bool openImageInNewWindow = false;
  ColourSetting pageBgColour;
  std::string headerText;
  std::string headerFontFace;
  int headerFontSize = 0;
  bool headerFontBold = false;
  bool headerFontItalic = false;
  bool headerFontUnderline = false;
  bool headerFontStrikeout = false;
  ColourSetting headerFontColour{ColourSetting::Role::Font};
  std::string headerPadding;
  std::string headerSpacing;
  std::string headerBorder;
  std::string headerWidth;
  ColourSetting headerBorderLight;
  ColourSetting headerBorderDark;
  ColourSetting headerTableBgColour;
  ColourSetting headerCellBgColour;
  std::string extraText;
  bool extraTextUseHeaderFont = false;
  std::string hrSize;
  std::string hrWidth;
  ColourSetting hrColour;
  bool hrShade = false;
  bool hrAboveTopLinks = false;
  bool hrBelowTopLinks = false;
  bool hrAboveBottomLinks = false;
  bool hrBelowBottomLinks = false;
  bool pageLinksAbove = false;
  bool pageLinksBelow = false;
  friend bool operator==(const PageSetupSettings&, const PageSetupSettings&) = default;
};

struct ImageLayoutSettings {
  bool galleryView = false;  // on: Gallery View; off: Frame View
  std::string imageRows;
  std::string imageCols;
  std::string cellWidth;
  std::string cellHeight;
  std::string imagePadding;
  std::string imageSpacing;
  std::string imageBorder;
  ColourSetting imageTableBgColour;
  ColourSetting imageCellBgColour;
  ColourSetting imageBorderLight;
  ColourSetting imageBorderDark;
  bool useFilenameAsDescription = false;
  bool bannerFullLength = false;  // on: Banner Full Length; off: Contents Full Length
  bool bannerResizable = false;
  bool contentsResizable = false;
  // The counts the writers use. They follow the texts only in the page's validation (and a
  // Frame View build forces the column count to 1).
  int rowCount = 4;
  int colCount = 4;
  friend bool operator==(const ImageLayoutSettings&, const ImageLayoutSettings&) = default;
};

struct LinksScriptsSettings {
  std::string linksFile;
  std::string linksPadding;
  std::string linksSpacing;
  std::string linksBorder;
  std::string linksWidth;
  ColourSetting linksTableBgColour;
  ColourSetting linksCellBgColour;
  ColourSetting linksBorderLight;
  ColourSetting linksBorderDark;
  bool linksUseHeaderFont = false;
  std::string headSectionFile;
  std::string bodySectionFile;
  std::string imagesHrefFile;
  friend bool operator==(const LinksScriptsSettings&, const LinksScriptsSettings&) = default;
};

// The settings that have no field in the config record, one member each, made from the list in
// AddedSettings.h.
struct AddedSettings {
#define ORV_ADDED_MEMBER(KIND, PAGE, NAME, DEFAULT, RANGE) \
  SettingValue<SettingKind::KIND>::type NAME{};
  ORV_ADDED_SETTINGS(ORV_ADDED_MEMBER)
#undef ORV_ADDED_MEMBER
  friend bool operator==(const AddedSettings&, const AddedSettings&) = default;
};

struct GallerySettings {
  // Every setting at its default.
  GallerySettings();

  PathsSettings paths;
  PageSetupSettings pageSetup;
  ImageLayoutSettings imageLayout;
  LinksScriptsSettings linksScripts;
  AddedSettings added;
  friend bool operator==(const GallerySettings&, const GallerySettings&) = default;
};

}  // namespace orv
