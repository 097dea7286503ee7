/*
 * Holds the settings as rows of one constant table and supplies the operations that work through a
 * row: finding it by name, reading, parsing, copying, comparing and resetting. A row's kind
 * decides which of its four accessor pointers is filled, and the functions below switch on that
 * kind before they call one. Text from outside comes in through SetSettingFromText, which checks
 * it before storing, and goes back out through SettingValueText. The constructor of
 * GallerySettings sends the defaults down the same path, and both comparisons work on the same
 * texts.
 */
#include "core/settings/SettingsTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>

#include "core/platform/Strings.h"

namespace orv {

namespace {

// One row per setting. G is the group member of GallerySettings, M the setting's member.
#define ORV_TEXT(P, G, M, DEF, OFF, W)                                        \
  SettingInfo {                                                               \
#M, SettingKind::Text, SettingsPage::P, DEF, FieldKind::Text, OFF, W,     \
        [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr, nullptr \
  }
// A number's member is a string, so it fills the text accessor; FIELD says how the record holds
// it, four bytes for Int32 and one for Uint8. Another FIELD would also count as one byte wide.
#define ORV_NUMBER(P, G, M, DEF, FIELD, OFF)                                  \
  SettingInfo {                                                               \
#M, SettingKind::Number, SettingsPage::P, DEF, FieldKind::FIELD, OFF,     \
        FieldKind::FIELD == FieldKind::Int32 ? 4 : 1,                         \
        [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr, nullptr \
  }
// The sign of OFF decides field, width and keeping place together. At 4391 useThumbsFile gets a
// one-byte Flag field in the record; at -1 linksUseHeaderFont gets no field, width 0 and
// Kept::Nowhere.
#define ORV_FLAG_KIND(KIND, P, G, M, DEF, OFF)                                                     \
  SettingInfo {                                                                                    \
#M, SettingKind::KIND, SettingsPage::P, DEF, OFF < 0 ? FieldKind::None : FieldKind::Flag, OFF, \
        OFF < 0 ? 0 : 1, nullptr,                                                                  \
        [](GallerySettings & s) { return &s.G.M; }, nullptr, nullptr,                              \
                                                 OFF < 0 ? Kept::Nowhere : Kept::InRecord          \
  }
#define ORV_FLAG(P, G, M, DEF, OFF) ORV_FLAG_KIND(Flag, P, G, M, DEF, OFF)
#define ORV_CHOICE(P, G, M, DEF, OFF) ORV_FLAG_KIND(Choice, P, G, M, DEF, OFF)
// A colour takes seven bytes of the record: pageBgColour at 2104 runs to 2110, and
// imageBorderLight starts at 2111.
#define ORV_COLOUR(P, G, M, DEF, OFF)                                                           \
  SettingInfo {                                                                                 \
#M, SettingKind::Colour, SettingsPage::P, DEF, FieldKind::Colour, OFF, 7, nullptr, nullptr, \
        [](GallerySettings & s) { return &s.G.M; }, nullptr                                     \
  }
// The member here is an int, so it fills the last accessor and is converted to and from text,
// unlike a Number, which is held as text.
#define ORV_FONTSIZE(P, G, M, DEF, OFF)                                                          \
  SettingInfo {                                                                                  \
#M, SettingKind::FontSize, SettingsPage::P, DEF, FieldKind::Int32, OFF, 4, nullptr, nullptr, \
        nullptr, [](GallerySettings & s) { return &s.G.M; }                                      \
  }

// A setting of ORV's own: no field in the record, kept after it.
template <SettingKind kKind, typename Accessor>
constexpr SettingInfo AddedRow(std::string_view name, SettingsPage page, std::string_view value,
                               SettingRange range, Accessor accessor) {
  // These seven values leave all four accessors null; the branch below fills the one the kind
  // calls for.
  SettingInfo info{name, kKind, page, value, FieldKind::None, -1, 0};
  // The accessor returns a pointer to one member type, so it converts to only one of the four
  // function pointer types. The assignments that do not fit would not compile, and if constexpr
  // discards them.
  if constexpr (kKind == SettingKind::Text || kKind == SettingKind::Number) {
    info.text = accessor;
  } else if constexpr (kKind == SettingKind::Flag || kKind == SettingKind::Choice) {
    info.flag = accessor;
  } else if constexpr (kKind == SettingKind::Colour) {
    info.colour = accessor;
  } else {
    info.integer = accessor;
  }
  // Replaces the default Kept::InRecord; without it ReadLines would refuse the setting in the
  // lines after a record.
  info.kept = Kept::AfterRecord;
  info.range = range;
  return info;
}
// Ends in a comma so that the rows ORV_ADDED_SETTINGS makes can follow one another; the braces of
// kSettings allow one after the last row too.
#define ORV_ADDED_ROW(KIND, P, M, DEF, RANGE)                  \
  AddedRow<SettingKind::KIND>(#M, SettingsPage::P, DEF, RANGE, \
                              [](GallerySettings& s) { return &s.added.M; }),

// Row order is the order in which SettingsText writes its lines, not that of the record:
// thumbWebPath at 780 stands before fullSizeWebPath at 520. Offset plus width must stay clear of
// the next field, as with outputDir, which fills bytes 0 to 259 before thumbDir at 260. Names have
// to be unique, since FindSetting stops at the first match. The array counts its rows itself.
constexpr std::array kSettings = {
    // Paths
    ORV_TEXT(Paths, paths, outputDir, "", 0, 260), ORV_TEXT(Paths, paths, thumbDir, "", 260, 260),
    ORV_TEXT(Paths, paths, thumbsFile, "", 4392, 260),
    ORV_FLAG(Paths, paths, useThumbsFile, "0", 4391),
    ORV_TEXT(Paths, paths, thumbWebPath, "", 780, 260),
    ORV_TEXT(Paths, paths, fullSizeWebPath, "", 520, 260),
    ORV_TEXT(Paths, paths, bgImageWebPath, "", 1040, 260),
    ORV_FLAG(Paths, paths, typeJpg, "1", 1300), ORV_FLAG(Paths, paths, typeJpeg, "0", 1301),
    ORV_FLAG(Paths, paths, typeGif, "1", 1302), ORV_TEXT(Paths, paths, thumbPrefix, "", 4359, 12),
    ORV_FLAG(Paths, paths, openFirstPage, "0", 4390),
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
    // ORV's own
    ORV_ADDED_SETTINGS(ORV_ADDED_ROW)};

#undef ORV_TEXT
#undef ORV_NUMBER
#undef ORV_FLAG_KIND
#undef ORV_FLAG
#undef ORV_CHOICE
#undef ORV_COLOUR
#undef ORV_FONTSIZE
#undef ORV_ADDED_ROW

// Leaves `out` alone unless it knows the value. The words match in any case, so "ON" sets and
// "False" clears, while "yes", "2" and an empty value are refused.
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

// Gives refusals one shape: headerFontBold takes 1/0, on/off or true/false, not "maybe".
Failure Refused(const SettingInfo& info, std::string_view takes, std::string_view value) {
  return Fail(std::string(info.name) + " takes " + std::string(takes) + ", not \"" +
              std::string(value) + "\"");
}

// A whole number in decimal: an optional minus sign and at least one digit, nothing else.
std::optional<int64_t> WholeNumber(std::string_view text) {
  int64_t n = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail. For "12px" it stops
  // at the "p", short of the end, and a number too big for 64 bits is reported through ec.
  const auto [p, ec] = std::from_chars(text.data(), end, n);
  if (text.empty() || ec != std::errc() || p != end)
    return std::nullopt;
  return n;
}

std::string RangeText(const SettingRange& range) {
  return "a whole number from " + std::to_string(range.min) + " to " + std::to_string(range.max);
}

// Whether a text takes `value`: at most its bytes, and one of its words when it has them.
Status CheckText(const SettingInfo& info, std::string_view value) {
  const SettingRange& range = info.range;
  // A maxBytes of 0 means no limit. Bytes are counted, not characters: an "é" in UTF-8 uses two.
  if (range.maxBytes != 0 && value.size() > range.maxBytes) {
    return Fail(std::string(info.name) + " takes at most " + std::to_string(range.maxBytes) +
                " bytes, not " + std::to_string(value.size()));
  }
  if (range.words.empty())
    return Ok();
  // For "a|b" the first pass compares "a" and cuts it off with its bar; the second finds no bar,
  // so substr(0, npos) gives the whole rest, "b", and the loop ends after that comparison. Words
  // must match exactly, case included.
  for (std::string_view words = range.words;;) {
    const size_t bar = words.find('|');
    if (words.substr(0, bar) == value)
      return Ok();
    if (bar == std::string_view::npos)
      break;
    words.remove_prefix(bar + 1);
  }
  std::string list(range.words);
  // Turns "a|b" into "a, b" for the message; it ends because the replacement holds no bar.
  for (size_t bar; (bar = list.find('|')) != std::string::npos;)
    list.replace(bar, 1, ", ");
  return Refused(info, "one of " + list, value);
}

}  // namespace

// The rows have static lifetime, so pointers to them stay valid for the whole run. ReadLines also
// needs them in one array, since it takes a row's distance from the start as its index.
std::span<const SettingInfo> AllSettings() {
  return kSettings;
}

// Compares names exactly, case included, and returns null for an unknown one, which
// ParseAssignment turns into a failure.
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
  // Only the accessor that matches the kind is set, so a kind listed under the wrong case would
  // call a null pointer.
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

Status SetSettingFromText(const SettingInfo& info, GallerySettings& settings,
                          std::string_view value) {
  switch (info.kind) {
    case SettingKind::Text:
      if (Status fits = CheckText(info, value); !fits)
        return fits;
      *info.text(settings) = std::string(value);
      return Ok();
    case SettingKind::Number:
      // A bounded number is parsed just to test it: the text is stored as given, so "007" in a
      // range of 1 to 10 stays "007". Without bounds any text goes in, even an empty one, and the
      // conversion is left to later code, as ValidateImageLayoutPage does for imageRows.
      if (info.range.bounded()) {
        const std::optional<int64_t> n = WholeNumber(value);
        if (!n || *n < info.range.min || *n > info.range.max)
          return Refused(info, RangeText(info.range), value);
      }
      *info.text(settings) = std::string(value);
      return Ok();
    case SettingKind::Flag:
    case SettingKind::Choice: {
      bool on = false;
      if (!ParseFlag(value, on))
        return Refused(info, "1/0, on/off or true/false", value);
      *info.flag(settings) = on;
      return Ok();
    }
    case SettingKind::Colour:
      // Empty has to pass without being parsed, because it is the default of pageBgColour and
      // other rows.
      if (!value.empty() && !ColourFromText(value))
        return Refused(info, "six hexadecimal digits (RRGGBB) or nothing", value);
      info.colour(settings)->SetText(std::string(value));
      return Ok();
    case SettingKind::FontSize: {
      const std::optional<int64_t> n = WholeNumber(value);
      // Narrows the range to what 32 bits hold, so the cast below cannot change the value:
      // 2147483648 is refused even if the row's range is wider.
      const int64_t least = std::max<int64_t>(info.range.min, INT32_MIN);
      const int64_t greatest = std::min<int64_t>(info.range.max, INT32_MAX);
      if (!n || *n < least || *n > greatest) {
        return Refused(info, info.range.bounded() ? RangeText(info.range) : "an integer", value);
      }
      *info.integer(settings) = static_cast<int>(*n);
      return Ok();
    }
  }
  // Reached only when no case above matches the kind; nothing has been written by then.
  return Fail(std::string(info.name) + " is of no known kind");
}

// Assigns the member itself instead of passing its text through SetSettingFromText, so no check
// can refuse the value.
void CopySetting(const SettingInfo& info, const GallerySettings& from, GallerySettings& to) {
  // The accessors take a mutable object; reading `from` through them changes nothing.
  auto& source = const_cast<GallerySettings&>(from);
  switch (info.kind) {
    case SettingKind::Text:
    case SettingKind::Number:
      *info.text(to) = *info.text(source);
      return;
    case SettingKind::Flag:
    case SettingKind::Choice:
      *info.flag(to) = *info.flag(source);
      return;
    case SettingKind::Colour:
      *info.colour(to) = *info.colour(source);
      return;
    case SettingKind::FontSize:
      *info.integer(to) = *info.integer(source);
      return;
  }
}

// Compares texts, not meanings: imageRows held as "04" is not at its default "4". Defaults must
// therefore be spelt as SettingValueText writes them; a flag row with "on" would be set but never
// count as at its default.
bool IsAtDefault(const SettingInfo& info, const GallerySettings& settings) {
  return SettingValueText(info, settings) == info.defaultValue;
}

void ApplyDefaults(GallerySettings& settings) {
  // Every default is a value its row takes (the table's test sees to it).
  for (const SettingInfo& info : kSettings)
    static_cast<void>(SetSettingFromText(info, settings, info.defaultValue));
  // These two have no row, so the loop misses them. They match the "4" that imageRows and
  // imageCols have just been given.
  settings.imageLayout.rowCount = 4;
  settings.imageLayout.colCount = 4;
}

// Makes a new object complete from the start; ReadLines counts on this for the settings its text
// leaves out.
GallerySettings::GallerySettings() {
  ApplyDefaults(*this);
}

// Stops at the first row whose texts differ, so "4" and "04" count as different numbers.
bool SameSettings(const GallerySettings& a, const GallerySettings& b) {
  for (const SettingInfo& info : AllSettings()) {
    if (SettingValueText(info, a) != SettingValueText(info, b))
      return false;
  }
  return true;
}

}  // namespace orv
