#include "core/settings/ConfigFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"
#include "core/settings/SettingsTable.h"
#include "core/settings/Validation.h"

namespace orv {

namespace {

// The text a setting stores in a text or colour field; nullptr for the other kinds.
const std::string* StoredText(const SettingInfo& info, GallerySettings& settings) {
  if (info.field != FieldKind::Text && info.field != FieldKind::Colour)
    return nullptr;
  return info.kind == SettingKind::Colour ? &info.colour(settings)->text() : info.text(settings);
}

void PutInt32(ConfigRecord& record, int offset, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    record[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t GetInt32(const ConfigRecord& record, int offset) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= static_cast<uint32_t>(record[offset + i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

// A text field holds its text up to the first zero byte, or all of it when there is none.
std::string GetText(const ConfigRecord& record, int offset, int width) {
  const char* start = reinterpret_cast<const char*>(record.data() + offset);
  const void* zero = std::memchr(start, 0, static_cast<size_t>(width));
  const size_t length =
      zero == nullptr ? static_cast<size_t>(width) : static_cast<const char*>(zero) - start;
  return TextFromStoredBytes(std::string_view(start, length));
}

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
      PutInt32(record, info.offset,
               info.kind == SettingKind::FontSize ? *info.integer(settings)
                                                  : Atoi(*info.text(settings)));
      return;
    case FieldKind::Uint8:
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
      info.colour(settings)->SetText(GetText(record, info.offset, info.width));
      return;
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

}  // namespace

std::optional<FieldOverflow> FillConfigRecord(const GallerySettings& settings,
                                              ConfigRecord& record) {
  record.fill(0);
  // The accessors take a mutable object; filling only reads through them.
  auto& s = const_cast<GallerySettings&>(settings);
  for (const SettingInfo& info : AllSettings()) {
    const std::string* text = StoredText(info, s);
    if (text != nullptr && text->size() >= static_cast<size_t>(info.width)) {
      return FieldOverflow{std::string(info.name), info.width};
    }
  }
  for (const SettingInfo& info : AllSettings())
    FillField(info, s, record);
  return std::nullopt;
}

void SetFromConfigRecord(GallerySettings& settings, const ConfigRecord& record, Messages& messages,
                         const PageLoaded& pageLoaded) {
  for (SettingsPage page : {SettingsPage::Paths, SettingsPage::PageSetup, SettingsPage::ImageLayout,
                            SettingsPage::LinksScripts}) {
    for (const SettingInfo& info : AllSettings()) {
      if (info.page == page)
        SetField(info, settings, record);
    }
    if (pageLoaded)
      pageLoaded(page);
    if (page == SettingsPage::PageSetup)
      ApplyPageLinksRule(settings.pageSetup, messages);
  }
}

std::optional<std::string> ConfigFileBytes(const GallerySettings& settings, Messages& messages) {
  ConfigRecord record;
  if (const std::optional<FieldOverflow> overflow = FillConfigRecord(settings, record)) {
    messages.Error("The setting " + overflow->settingName +
                       " is too long to save: its field holds " +
                       std::to_string(overflow->fieldBytes - 1) + " bytes.",
                   "Error", MessageIcon::Error);
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(record.data()), record.size());
}

void SetFromConfigFileBytes(GallerySettings& settings, std::string_view bytes, Messages& messages,
                            const PageLoaded& pageLoaded) {
  ConfigRecord record{};
  std::memcpy(record.data(), bytes.data(), std::min(bytes.size(), record.size()));
  SetFromConfigRecord(settings, record, messages, pageLoaded);
}

bool SaveConfigFile(const GallerySettings& settings, const std::string& path, Messages& messages) {
  const std::optional<std::string> bytes = ConfigFileBytes(settings, messages);
  if (!bytes)
    return false;
  if (const Status saved = SaveFileSafely(path, *bytes); !saved) {
    messages.Error(WithSystemReason("Couldn't open config file for writing.", path, saved.reason()),
                   "Error");
    return false;
  }
  return true;
}

bool LoadConfigFile(GallerySettings& settings, const std::string& path, Messages& messages,
                    const PageLoaded& pageLoaded) {
  const Result<std::string> bytes = ReadFilePrefix(path, kConfigRecordSize);
  if (!bytes) {
    messages.Error(WithSystemReason("Couldn't open config file " + path + " for reading.", path,
                                    bytes.reason()),
                   "Error");
    return false;
  }
  SetFromConfigFileBytes(settings, *bytes, messages, pageLoaded);
  return true;
}

}  // namespace orv
