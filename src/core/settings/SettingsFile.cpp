/*
 * Reads and writes settings files of both kinds, choosing between record and settings text by the
 * path's extension, or by content when only bytes are given. FileBytes, ReadFileBytes and
 * SetFromFileBytes each make that choice for one step, and the public functions build on them.
 * ReadSettingsFile and WriteSettingsFile only return a failure, while the load and save procedures
 * also show it in a message box. A load gets its bytes and parses what can fail before it changes
 * the settings.
 */
#include "core/settings/SettingsFile.h"

#include <optional>
#include <utility>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"
#include "core/settings/SettingsText.h"

namespace orv {

namespace {

// The text is parsed into a separate object first, so a mistake in it returns before the caller's
// settings are touched.
Result<ConfigLoaded> SetFromText(GallerySettings& settings, std::string_view text,
                                 std::string_view source, Messages& messages,
                                 const PageLoaded& pageLoaded) {
  Result<GallerySettings> read = SettingsFromText(text, source);
  if (!read)
    return std::move(read).failure();
  SetFromLoadedSettings(settings, *read, messages, pageLoaded);
  // A settings text has no record that could be short, so the result keeps its default of true.
  return ConfigLoaded{};
}

// The bytes of a settings text file, one more than a text may hold so that a longer one shows.
Result<std::string> ReadTextFileBytes(const std::string& path) {
  return ReadFilePrefix(path, kMaxSettingsTextBytes + 1);
}

Result<std::string> FileBytes(const GallerySettings& settings, bool record) {
  if (record)
    return ConfigFileBytes(settings);
  return SettingsText(settings);
}

Result<std::string> ReadFileBytes(const std::string& path, bool record) {
  return record ? ReadConfigFileBytes(path) : ReadTextFileBytes(path);
}

Result<ConfigLoaded> SetFromFileBytes(GallerySettings& settings, std::string_view bytes,
                                      std::string_view source, bool record, Messages& messages,
                                      const PageLoaded& pageLoaded) {
  return record ? SetFromConfigFileBytes(settings, bytes, source, messages, pageLoaded)
                : SetFromText(settings, bytes, source, messages, pageLoaded);
}

// The desktop program's load: the message boxes of the config file's load procedure.
Result<ConfigLoaded> LoadShowingFailure(GallerySettings& settings, const std::string& path,
                                        bool record, Messages& messages,
                                        const PageLoaded& pageLoaded) {
  const Result<std::string> bytes = ReadFileBytes(path, record);
  if (!bytes) {
    // The same text and cause are both shown and returned, so a caller has the reason but need not
    // show it again.
    const std::string text = "Couldn't open config file " + path + " for reading.";
    messages.ErrorWithCause(text, path, bytes.reason(), "Error");
    return Fail(WithSystemReason(text, path, bytes.reason()));
  }
  // A failure from here carries its own full message, so it is shown as it stands, without the
  // "Couldn't open" text.
  Result<ConfigLoaded> loaded =
      SetFromFileBytes(settings, *bytes, path, record, messages, pageLoaded);
  if (!loaded)
    messages.Error(loaded.reason(), "Error");
  return loaded;
}

// The desktop program's save: the message boxes of the config file's save procedure.
Status SaveShowingFailure(const GallerySettings& settings, const std::string& path, bool record,
                          Messages& messages) {
  // The bytes are complete before the file is touched, so a text too long for its field ends the
  // save with the old file still in place.
  Result<std::string> bytes = FileBytes(settings, record);
  if (!bytes) {
    messages.Error(bytes.reason(), "Error", MessageIcon::Error);
    return std::move(bytes).failure();
  }
  if (const Status saved = SaveFileSafely(path, *bytes); !saved) {
    const std::string text = "Couldn't open config file for writing.";
    messages.ErrorWithCause(text, path, saved.reason(), "Error");
    return Fail(WithSystemReason(text, path, saved.reason()));
  }
  return Ok();
}

}  // namespace

bool IsConfigRecordPath(std::string_view path) {
  constexpr std::string_view kExtension = ".orv";
  // The length is tested first because the subtraction would wrap around for a path of fewer than
  // four characters. "a.ORV" matches, and so does a path that is just ".orv".
  return path.size() >= kExtension.size() &&
         EqualsNoCase(path.substr(path.size() - kExtension.size()), kExtension);
}

Result<ConfigLoaded> ReadSettingsFile(GallerySettings& settings, const std::string& path,
                                      Messages& messages, const PageLoaded& pageLoaded) {
  // The extension is looked at once and the answer passed on, so the reading limit and the parser
  // agree on the kind. Unlike LoadSettingsFile, a failure here is returned without a message box.
  const bool record = IsConfigRecordPath(path);
  const Result<std::string> bytes = ReadFileBytes(path, record);
  if (!bytes)
    return Fail("couldn't read " + path + ": " + bytes.reason());
  return SetFromFileBytes(settings, *bytes, path, record, messages, pageLoaded);
}

Result<ConfigLoaded> SetFromSettingsBytes(GallerySettings& settings, std::string_view bytes,
                                          std::string_view source, Messages& messages) {
  // Empty input has no zero byte to find, so it is tested separately; it then loads as a
  // zero-filled record with wholeRecord false, not as a settings text of defaults.
  if (bytes.empty() || bytes.find('\0') != std::string_view::npos)
    return SetFromConfigFileBytes(settings, bytes, source, messages);
  return SetFromText(settings, bytes, source, messages, {});
}

Status WriteSettingsFile(const GallerySettings& settings, const std::string& path) {
  Result<std::string> bytes = FileBytes(settings, IsConfigRecordPath(path));
  if (!bytes)
    return std::move(bytes).failure();
  // Reached only once the bytes have been made, so a setting that cannot be stored is reported
  // before any writing starts.
  if (const Status saved = SaveFileSafely(path, *bytes); !saved)
    return Fail("couldn't write " + path + ": " + saved.reason());
  return Ok();
}

Result<ConfigLoaded> LoadSettingsFile(GallerySettings& settings, const std::string& path,
                                      Messages& messages, const PageLoaded& pageLoaded) {
  return LoadShowingFailure(settings, path, IsConfigRecordPath(path), messages, pageLoaded);
}

Status SaveSettingsFile(const GallerySettings& settings, const std::string& path,
                        Messages& messages) {
  return SaveShowingFailure(settings, path, IsConfigRecordPath(path), messages);
}

Result<ConfigLoaded> LoadConfigFile(GallerySettings& settings, const std::string& path,
                                    Messages& messages, const PageLoaded& pageLoaded) {
  // The kind is fixed here whatever the name: "backup.txt" is read as a record, while
  // LoadSettingsFile would take it for a settings text.
  return LoadShowingFailure(settings, path, true, messages, pageLoaded);
}

Status SaveConfigFile(const GallerySettings& settings, const std::string& path,
                      Messages& messages) {
  // Writes a record under any name, to match LoadConfigFile; a record saved as "backup.txt" has to
  // be loaded through that function, not by its name.
  return SaveShowingFailure(settings, path, true, messages);
}

}  // namespace orv
