/*
 * Converts between the settings and the bytes of a config file by walking the settings table,
 * whose rows give the field kind, offset and width of a setting. A save runs through
 * ConfigFileBytes: FillConfigRecord checks the texts and fills the record, then LinesAfterRecord
 * supplies the settings kept behind it. A load runs through SetFromConfigFileBytes, which parses
 * those lines first, since that step can fail, and only then writes to the settings. The load
 * functions share SetPageByPage, so page order, callback and page-links rule are the same for each
 * of them.
 */
#include "core/settings/ConfigFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/settings/SettingsTable.h"
#include "core/settings/SettingsText.h"
#include "core/settings/Validation.h"

namespace orv {

namespace {

// The text a setting stores in a text or colour field; nullptr for the other kinds.
const std::string* StoredText(const SettingInfo& info, GallerySettings& settings) {
  if (info.field != FieldKind::Text && info.field != FieldKind::Colour)
    return nullptr;
  // A colour keeps its text inside its ColourSetting, so it needs the colour accessor; the other
  // kinds stored here are plain strings.
  return info.kind == SettingKind::Colour ? &info.colour(settings)->text() : info.text(settings);
}

// Shifting writes the low byte first whatever the byte order of the machine: 360 (0x168) is stored
// as 68 01 00 00.
void PutInt32(ConfigRecord& record, int offset, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    record[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The inverse of PutInt32. The bytes are gathered in an unsigned value so that the shift into the
// top bit is well defined; FF FF FF FF comes back as -1.
int32_t GetInt32(const ConfigRecord& record, int offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

// A text field holds its text up to the first zero byte, or all of it when there is none.
std::string GetText(const ConfigRecord& record, int offset, int width) {
  const char* start = reinterpret_cast<const char*>(record.data() + offset);
  // The search is bounded by the field's width, so a field without a zero byte does not run on
  // into the next one.
  const void* zero = std::memchr(start, 0, static_cast<size_t>(width));
  const size_t length =
      zero == nullptr ? static_cast<size_t>(width) : static_cast<const char*>(zero) - start;
  return TextFromStoredBytes(std::string_view(start, length));
}

// Relies on FillConfigRecord having zeroed the record and checked every text against its width:
// the copy below neither checks the length nor writes a terminating zero.
void FillField(const SettingInfo& info, GallerySettings& settings, ConfigRecord& record) {
  switch (info.field) {
    case FieldKind::None:
      return;
    case FieldKind::Text:
    case FieldKind::Colour: {
      const std::string& text = *StoredText(info, settings);
      std::memcpy(record.data() + info.offset, text.data(), text.size());
      return;
    }
    case FieldKind::Flag:
      record[info.offset] = *info.flag(settings) ? 1 : 0;
      return;
    case FieldKind::Int32:
      // A font size is already an int; the other settings stored this way are typed text and go
      // through Atoi. The record therefore keeps the number, and a load gives back its plain
      // decimal digits, not the text as typed.
      PutInt32(record, info.offset,
               info.kind == SettingKind::FontSize ? *info.integer(settings)
                                                  : Atoi(*info.text(settings)));
      return;
    case FieldKind::Uint8:
      // Only the low byte fits the field: 300 is stored as 44, and a load then shows "44".
      record[info.offset] = static_cast<uint8_t>(Atoi(*info.text(settings)) & 0xFF);
      return;
  }
}

void SetField(const SettingInfo& info, GallerySettings& settings, const ConfigRecord& record) {
  switch (info.field) {
    case FieldKind::None:
      return;
    case FieldKind::Text:
      *info.text(settings) = GetText(record, info.offset, info.width);
      return;
    case FieldKind::Colour:
      // Goes through SetText so that the display colour is brought into agreement with the new
      // text.
      info.colour(settings)->SetText(GetText(record, info.offset, info.width));
      return;
    // Any byte other than zero loads as on, though a save writes only 0 or 1.
    case FieldKind::Flag:
      *info.flag(settings) = record[info.offset] != 0;
      return;
    case FieldKind::Int32: {
      const int32_t value = GetInt32(record, info.offset);
      if (info.kind == SettingKind::FontSize) {
        *info.integer(settings) = value;
      } else {
        *info.text(settings) = std::to_string(value);
      }
      return;
    }
    case FieldKind::Uint8:
      *info.text(settings) = std::to_string(record[info.offset]);
      return;
  }
}

// The pages in the order of the table: a load sets them one after the other.
std::vector<SettingsPage> PagesInTableOrder() {
  std::vector<SettingsPage> pages;
  for (const SettingInfo& info : AllSettings()) {
    // A page takes its place at its first row, so the rows of one page need not stand together in
    // the table.
    if (std::find(pages.begin(), pages.end(), info.page) == pages.end())
      pages.push_back(info.page);
  }
  return pages;
}

// A load sets the settings page by page; after each page the window may show it, and after the
// Page Setup page its page-links rule runs (and may show its message).
void SetPageByPage(GallerySettings& settings, Messages& messages, const PageLoaded& pageLoaded,
                   const std::function<void(const SettingInfo&)>& set) {
  for (SettingsPage page : PagesInTableOrder()) {
    for (const SettingInfo& info : AllSettings()) {
      if (info.page == page)
        set(info);
    }
    // The callback is empty by default in the public functions, and calling an empty std::function
    // would throw.
    if (pageLoaded)
      pageLoaded(page);
    if (page == SettingsPage::PageSetup)
      ApplyPageLinksRule(settings.pageSetup, messages);
  }
}

// The settings text after the record, when the bytes there begin with the marker line.
std::optional<std::string_view> LinesAfterMarker(std::string_view rest) {
  if (!rest.starts_with(kAfterRecordMarker))
    return std::nullopt;
  rest.remove_prefix(kAfterRecordMarker.size());
  // The marker counts only as a whole line, ended by LF, CR LF or the end of the data;
  // "ORV-SETTINGS 12" leaves "2" and gives nullopt. The empty ending needs its own test because
  // every text starts with an empty one.
  for (std::string_view end : {"\n", "\r\n", ""}) {
    if (end.empty() ? rest.empty() : rest.starts_with(end))
      return rest.substr(end.size());
  }
  return std::nullopt;
}

}  // namespace

std::optional<FieldOverflow> FillConfigRecord(const GallerySettings& settings,
                                              ConfigRecord& record) {
  record.fill(0);
  // The accessors take a mutable object; filling only reads through them.
  auto& s = const_cast<GallerySettings&>(settings);
  // All texts are checked before any field is filled. This keeps FillField's copies inside their
  // fields, and leaves the record all zero when a text is too long.
  for (const SettingInfo& info : AllSettings()) {
    const std::string* text = StoredText(info, s);
    // An equal size is refused too, because the terminating zero needs a byte: a field of 8 bytes
    // takes a text of at most 7.
    if (text != nullptr && text->size() >= static_cast<size_t>(info.width)) {
      return FieldOverflow{std::string(info.name), info.width};
    }
  }
  for (const SettingInfo& info : AllSettings())
    FillField(info, s, record);
  return std::nullopt;
}

// SetField does nothing for a row without a field, so such a setting keeps the value it had.
void SetFromConfigRecord(GallerySettings& settings, const ConfigRecord& record, Messages& messages,
                         const PageLoaded& pageLoaded) {
  SetPageByPage(settings, messages, pageLoaded,
                [&](const SettingInfo& info) { SetField(info, settings, record); });
}

void SetFromLoadedSettings(GallerySettings& settings, const GallerySettings& loaded,
                           Messages& messages, const PageLoaded& pageLoaded) {
  SetPageByPage(settings, messages, pageLoaded,
                [&](const SettingInfo& info) { CopySetting(info, loaded, settings); });
}

std::string LinesAfterRecord(const GallerySettings& settings) {
  std::string lines;
  for (const SettingInfo& info : AllSettings()) {
    if (info.kept == Kept::AfterRecord && !IsAtDefault(info, settings))
      lines += SettingLine(info, settings);
  }
  return lines.empty() ? lines : std::string(kAfterRecordMarker) + "\n" + lines;
}

Result<std::string> ConfigFileBytes(const GallerySettings& settings) {
  ConfigRecord record;
  if (const std::optional<FieldOverflow> overflow = FillConfigRecord(settings, record)) {
    // The reported limit leaves out the byte for the terminating zero.
    return Fail("The setting " + overflow->settingName + " is too long to save: its field holds " +
                std::to_string(overflow->fieldBytes - 1) + " bytes.");
  }
  // The explicit size matters: the record is full of zero bytes, and a string made from the
  // pointer alone would end at the first.
  return std::string(reinterpret_cast<const char*>(record.data()), record.size()) +
         LinesAfterRecord(settings);
}

Result<ConfigLoaded> SetFromConfigFileBytes(GallerySettings& settings, std::string_view bytes,
                                            std::string_view source, Messages& messages,
                                            const PageLoaded& pageLoaded) {
  // The size test also keeps substr from throwing on a file shorter than the record.
  const std::optional<std::string_view> lines =
      bytes.size() > kConfigRecordSize ? LinesAfterMarker(bytes.substr(kConfigRecordSize))
                                       : std::nullopt;
  // Starts with every setting at its default, so a file without lines after the record resets the
  // settings kept there instead of leaving their old values.
  GallerySettings after;
  if (lines) {
    // Parsed before anything is written to the settings, so a mistake in the lines can return with
    // them unchanged.
    Result<GallerySettings> read = SettingsFromLinesAfterRecord(*lines, source);
    if (!read)
      return std::move(read).failure();
    after = std::move(*read);
  }
  // The braces zero the record, so the fields a short file does not reach load as empty texts,
  // flags that are off and zero numbers. The smaller of the two sizes keeps the copy inside both
  // buffers.
  ConfigRecord record{};
  std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
  SetPageByPage(settings, messages, pageLoaded, [&](const SettingInfo& info) {
    if (info.kept == Kept::AfterRecord) {
      CopySetting(info, after, settings);
    } else {
      SetField(info, settings, record);
    }
  });
  // A file of 5000 bytes without the marker still loads its record, but reports false here.
  return ConfigLoaded{bytes.size() == kConfigRecordSize || lines.has_value()};
}

Result<std::string> ReadConfigFileBytes(const std::string& path) {
  // The marker line with a CR LF end, and one byte more than a settings text may hold, so that
  // a text that is too long is seen to be.
  constexpr size_t kMostRead =
      kConfigRecordSize + kAfterRecordMarker.size() + 2 + kMaxSettingsTextBytes + 1;
  return ReadFilePrefix(path, kMostRead);
}

}  // namespace orv
