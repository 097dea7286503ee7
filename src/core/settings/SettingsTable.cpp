#include "core/settings/SettingsTable.h"

#include <array>
#include <charconv>

#include "core/platform/Strings.h"

namespace orv {

namespace {

// One row per setting. G is the group member of GallerySettings, M the setting's member.
#define ORV_TEXT(P, G, M, DEF, OFF, W)                                        \
  SettingInfo {                                                               \
#M, SettingKind::Text, SettingsPage::P, DEF, FieldKind::Text, OFF, W,     \
        [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr, nullptr \
  }
#define ORV_NUMBER(P, G, M, DEF, FIELD, OFF)                                  \
  SettingInfo {                                                               \
#M, SettingKind::Number, SettingsPage::P, DEF, FieldKind::FIELD, OFF,     \
        FieldKind::FIELD == FieldKind::Int32 ? 4 : 1,                         \
        [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr, nullptr \
  }
#define ORV_FLAG_KIND(KIND, P, G, M, DEF, OFF)                                                     \
  SettingInfo {                                                                                    \
#M, SettingKind::KIND, SettingsPage::P, DEF, OFF < 0 ? FieldKind::None : FieldKind::Flag, OFF, \
        OFF < 0 ? 0 : 1, nullptr, [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr     \
  }
#define ORV_FLAG(P, G, M, DEF, OFF) ORV_FLAG_KIND(Flag, P, G, M, DEF, OFF)
#define ORV_CHOICE(P, G, M, DEF, OFF) ORV_FLAG_KIND(Choice, P, G, M, DEF, OFF)
#define ORV_COLOUR(P, G, M, DEF, OFF)                                                           \
  SettingInfo {                                                                                 \
#M, SettingKind::Colour, SettingsPage::P, DEF, FieldKind::Colour, OFF, 7, nullptr, nullptr, \
        [](GallerySettings & s) { return &s.G.M; }, nullptr                                     \
  }
#define ORV_FONTSIZE(P, G, M, DEF, OFF)                                                          \
  SettingInfo {                                                                                  \
#M, SettingKind::FontSize, SettingsPage::P, DEF, FieldKind::Int32, OFF, 4, nullptr, nullptr, \
        nullptr, [](GallerySettings & s) { return &s.G.M; }                                      \
  }

// A setting kept after the config record, in a NAME=VALUE line, instead of in a field of it.
#define ORV_EXTRA_TEXT(KIND, P, G, M, DEF)                                    \
  SettingInfo {                                                               \
#M, SettingKind::KIND, SettingsPage::P, DEF, FieldKind::None, -1, 0,      \
        [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr, nullptr \
  }

const std::array kSettings = {
    // Paths
    ORV_TEXT(Paths, paths, outputDir, "", 0, 260),
    ORV_TEXT(Paths, paths, thumbDir, "", 260, 260),
    ORV_TEXT(Paths, paths, thumbsFile, "", 4392, 260),
    ORV_FLAG(Paths, paths, useThumbsFile, "0", 4391),
    ORV_TEXT(Paths, paths, thumbWebPath, "", 780, 260),
    ORV_TEXT(Paths, paths, fullSizeWebPath, "", 520, 260),
    ORV_TEXT(Paths, paths, bgImageWebPath, "", 1040, 260),
    ORV_FLAG(Paths, paths, typeJpg, "1", 1300),
    ORV_FLAG(Paths, paths, typeJpeg, "0", 1301),
    ORV_FLAG(Paths, paths, typeGif, "1", 1302),
    ORV_TEXT(Paths, paths, thumbPrefix, "", 4359, 12),
    ORV_FLAG(Paths, paths, openFirstPage, "0", 4390),
    ORV_EXTRA_TEXT(Text, Paths, album, photosDir, ""),
    // Page Setup
    ORV_TEXT(PageSetup, pageSetup, startFileName, "", 1565, 260),
    ORV_NUMBER(PageSetup, pageSetup, startNumber, "1", Int32, 2088),
    ORV_TEXT(PageSetup, pageSetup, pageTitle, "", 1825, 260),
    ORV_FLAG(PageSetup, pageSetup, openImageInNewWindow, "1", 2220),
    ORV_COLOUR(PageSetup, pageSetup, pageBgColour, "", 2104),
    ORV_TEXT(PageSetup, pageSetup, headerText, "", 1305, 260),
    ORV_TEXT(PageSetup, pageSetup, headerFontFace, "Times New Roman", 2132, 64),
    ORV_FONTSIZE(PageSetup, pageSetup, headerFontSize, "6", 2196),
    ORV_FLAG(PageSetup, pageSetup, headerFontBold, "0", 2201),
    ORV_FLAG(PageSetup, pageSetup, headerFontItalic, "0", 2200),
    ORV_FLAG(PageSetup, pageSetup, headerFontUnderline, "0", 2202),
    ORV_FLAG(PageSetup, pageSetup, headerFontStrikeout, "0", 2203),
    ORV_COLOUR(PageSetup, pageSetup, headerFontColour, "000000", 2125),
    ORV_NUMBER(PageSetup, pageSetup, headerPadding, "0", Uint8, 2228),
    ORV_NUMBER(PageSetup, pageSetup, headerSpacing, "0", Uint8, 2229),
    ORV_NUMBER(PageSetup, pageSetup, headerBorder, "0", Uint8, 2230),
    ORV_NUMBER(PageSetup, pageSetup, headerWidth, "75", Int32, 2224),
    ORV_COLOUR(PageSetup, pageSetup, headerBorderLight, "", 2238),
    ORV_COLOUR(PageSetup, pageSetup, headerBorderDark, "", 2245),
    ORV_COLOUR(PageSetup, pageSetup, headerTableBgColour, "", 2231),
    ORV_COLOUR(PageSetup, pageSetup, headerCellBgColour, "", 4375),
    ORV_TEXT(PageSetup, pageSetup, extraText, "", 2281, 1024),
    ORV_FLAG(PageSetup, pageSetup, extraTextUseHeaderFont, "0", 4389),
    ORV_NUMBER(PageSetup, pageSetup, hrSize, "2", Uint8, 4088),
    ORV_NUMBER(PageSetup, pageSetup, hrWidth, "50", Uint8, 4089),
    ORV_COLOUR(PageSetup, pageSetup, hrColour, "", 4090),
    ORV_FLAG(PageSetup, pageSetup, hrShade, "0", 4087),
    ORV_FLAG(PageSetup, pageSetup, hrAboveTopLinks, "0", 4085),
    ORV_FLAG(PageSetup, pageSetup, hrBelowTopLinks, "0", 4086),
    ORV_FLAG(PageSetup, pageSetup, hrAboveBottomLinks, "0", 4098),
    ORV_FLAG(PageSetup, pageSetup, hrBelowBottomLinks, "0", 4097),
    ORV_FLAG(PageSetup, pageSetup, pageLinksAbove, "1", 2204),
    ORV_FLAG(PageSetup, pageSetup, pageLinksBelow, "0", 2205),
    // Image Layout
    ORV_CHOICE(ImageLayout, imageLayout, galleryView, "1", 4371),
    ORV_NUMBER(ImageLayout, imageLayout, imageRows, "4", Uint8, 1303),
    ORV_NUMBER(ImageLayout, imageLayout, imageCols, "4", Uint8, 1304),
    ORV_NUMBER(ImageLayout, imageLayout, cellWidth, "120", Int32, 2096),
    ORV_NUMBER(ImageLayout, imageLayout, cellHeight, "120", Int32, 2100),
    ORV_NUMBER(ImageLayout, imageLayout, imagePadding, "0", Uint8, 2092),
    ORV_NUMBER(ImageLayout, imageLayout, imageSpacing, "0", Uint8, 2093),
    ORV_NUMBER(ImageLayout, imageLayout, imageBorder, "0", Uint8, 2094),
    ORV_COLOUR(ImageLayout, imageLayout, imageTableBgColour, "", 2206),
    ORV_COLOUR(ImageLayout, imageLayout, imageCellBgColour, "", 2213),
    ORV_COLOUR(ImageLayout, imageLayout, imageBorderLight, "", 2111),
    ORV_COLOUR(ImageLayout, imageLayout, imageBorderDark, "", 2118),
    ORV_FLAG(ImageLayout, imageLayout, useFilenameAsDescription, "0", 2221),
    ORV_CHOICE(ImageLayout, imageLayout, bannerFullLength, "1", 4372),
    ORV_FLAG(ImageLayout, imageLayout, bannerResizable, "1", 4373),
    ORV_FLAG(ImageLayout, imageLayout, contentsResizable, "1", 4374),
    ORV_FLAG(ImageLayout, album, albumView, "0", -1),
    ORV_EXTRA_TEXT(Text, ImageLayout, album, albumOrder, "listing"),
    ORV_FLAG(ImageLayout, album, albumDescending, "0", -1),
    ORV_EXTRA_TEXT(Number, ImageLayout, album, albumThumbHeight, "150"),
    ORV_EXTRA_TEXT(Number, ImageLayout, album, albumWebSize, "1280"),
    ORV_EXTRA_TEXT(Number, ImageLayout, album, albumWebSizeLarge, "2560"),
    ORV_EXTRA_TEXT(Number, ImageLayout, album, albumQuality, "80"),
    ORV_EXTRA_TEXT(Number, ImageLayout, album, albumThumbQuality, "70"),
    ORV_EXTRA_TEXT(Number, ImageLayout, album, albumPageSize, "100"),
    ORV_EXTRA_TEXT(Text, ImageLayout, album, albumCoverName, "cover"),
    ORV_FLAG(ImageLayout, album, albumShowDate, "0", -1),
    ORV_FLAG(ImageLayout, album, albumShowCamera, "0", -1),
    ORV_FLAG(ImageLayout, album, albumLinkOriginal, "0", -1),
    ORV_EXTRA_TEXT(Text, ImageLayout, album, albumLanguage, "en"),
    ORV_EXTRA_TEXT(Text, ImageLayout, album, albumSiteUrl, ""),
    // Links/Scripts
    ORV_TEXT(LinksScripts, linksScripts, linksFile, "", 3305, 260),
    ORV_NUMBER(LinksScripts, linksScripts, linksPadding, "0", Uint8, 2252),
    ORV_NUMBER(LinksScripts, linksScripts, linksSpacing, "0", Uint8, 2253),
    ORV_NUMBER(LinksScripts, linksScripts, linksBorder, "0", Uint8, 2254),
    ORV_NUMBER(LinksScripts, linksScripts, linksWidth, "50", Int32, 2256),
    ORV_COLOUR(LinksScripts, linksScripts, linksTableBgColour, "", 2260),
    ORV_COLOUR(LinksScripts, linksScripts, linksCellBgColour, "", 4382),
    ORV_COLOUR(LinksScripts, linksScripts, linksBorderLight, "", 2267),
    ORV_COLOUR(LinksScripts, linksScripts, linksBorderDark, "", 2274),
    ORV_FLAG(LinksScripts, linksScripts, linksUseHeaderFont, "0", -1),
    ORV_TEXT(LinksScripts, linksScripts, headSectionFile, "", 3565, 260),
    ORV_TEXT(LinksScripts, linksScripts, bodySectionFile, "", 3825, 260),
    ORV_TEXT(LinksScripts, linksScripts, imagesHrefFile, "", 4099, 260),
};

#undef ORV_TEXT
#undef ORV_NUMBER
#undef ORV_FLAG_KIND
#undef ORV_FLAG
#undef ORV_CHOICE
#undef ORV_COLOUR
#undef ORV_FONTSIZE
#undef ORV_EXTRA_TEXT

bool ParseFlag(std::string_view value, bool& out) {
  if (value == "1" || EqualsNoCase(value, "on") || EqualsNoCase(value, "true")) {
    out = true;
    return true;
  }
  if (value == "0" || EqualsNoCase(value, "off") || EqualsNoCase(value, "false")) {
    out = false;
    return true;
  }
  return false;
}

void SetError(std::string* error, std::string text) {
  if (error != nullptr)
    *error = std::move(text);
}

}  // namespace

std::span<const SettingInfo> AllSettings() {
  return kSettings;
}

const SettingInfo* FindSetting(std::string_view name) {
  for (const SettingInfo& info : kSettings) {
    if (info.name == name)
      return &info;
  }
  return nullptr;
}

std::string SettingValueText(const SettingInfo& info, const GallerySettings& settings) {
  // The accessors take a mutable object; reading through them changes nothing.
  auto& s = const_cast<GallerySettings&>(settings);
  switch (info.kind) {
    case SettingKind::Text:
    case SettingKind::Number:
      return *info.text(s);
    case SettingKind::Flag:
    case SettingKind::Choice:
      return *info.flag(s) ? "1" : "0";
    case SettingKind::Colour:
      return info.colour(s)->text();
    case SettingKind::FontSize:
      return std::to_string(*info.integer(s));
  }
  return {};
}

bool SetSettingFromText(const SettingInfo& info, GallerySettings& settings, std::string_view value,
                        std::string* error) {
  switch (info.kind) {
    case SettingKind::Text:
    case SettingKind::Number:
      *info.text(settings) = std::string(value);
      return true;
    case SettingKind::Flag:
    case SettingKind::Choice: {
      bool on = false;
      if (!ParseFlag(value, on)) {
        SetError(error, std::string(info.name) + " takes 1/0, on/off or true/false, not \"" +
                            std::string(value) + "\"");
        return false;
      }
      *info.flag(settings) = on;
      return true;
    }
    case SettingKind::Colour:
      if (!value.empty() && !ColourFromText(value)) {
        SetError(error, std::string(info.name) +
                            " takes six hexadecimal digits (RRGGBB) or nothing, not \"" +
                            std::string(value) + "\"");
        return false;
      }
      info.colour(settings)->SetText(std::string(value));
      return true;
    case SettingKind::FontSize: {
      int n = 0;
      const char* end = value.data() + value.size();
      auto [p, ec] = std::from_chars(value.data(), end, n);
      if (value.empty() || ec != std::errc() || p != end) {
        SetError(error,
                 std::string(info.name) + " takes an integer, not \"" + std::string(value) + "\"");
        return false;
      }
      *info.integer(settings) = n;
      return true;
    }
  }
  return false;
}

void ApplyDefaults(GallerySettings& settings) {
  for (const SettingInfo& info : kSettings)
    SetSettingFromText(info, settings, info.defaultValue);
  settings.imageLayout.rowCount = 4;
  settings.imageLayout.colCount = 4;
}

GallerySettings::GallerySettings() {
  ApplyDefaults(*this);
}

}  // namespace orv
