// The two kinds of file that keep settings, told apart by name: a config file (.orv, in any
// case), the record and what follows it (ConfigFile.h); any other name, a settings text
// (SettingsText.h). Both front ends open and save settings through these.
#pragma once

#include <string>
#include <string_view>

#include "core/platform/Messages.h"
#include "core/platform/Result.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/Settings.h"

namespace orv {

bool IsConfigRecordPath(std::string_view path);

// Sets the settings from the file at `path` as a load does (a settings text replaces every
// setting, its defaults for what it leaves out). Messages only for the rules of a load; a
// failure changes nothing and says why, naming the file: "couldn't read PATH: REASON", or a
// mistake in the text with its line.
Result<ConfigLoaded> ReadSettingsFile(GallerySettings& settings, const std::string& path,
                                      Messages& messages, const PageLoaded& pageLoaded = {});
// The same for the bytes of a file named `source`, such as a program's standard input: a
// config record when they hold a zero byte (every record does) or nothing at all, otherwise a
// settings text.
Result<ConfigLoaded> SetFromSettingsBytes(GallerySettings& settings, std::string_view bytes,
                                          std::string_view source, Messages& messages);
// Writes the settings safely to `path` in the kind its name says. A failure wrote nothing and
// says why.
Status WriteSettingsFile(const GallerySettings& settings, const std::string& path);

// The load and save procedures of the desktop program for either kind: as ReadSettingsFile and
// WriteSettingsFile, a failure shown in a message box (caption "Error"). A config file gets the
// messages of LoadConfigFile and SaveConfigFile.
Result<ConfigLoaded> LoadSettingsFile(GallerySettings& settings, const std::string& path,
                                      Messages& messages, const PageLoaded& pageLoaded = {});
Status SaveSettingsFile(const GallerySettings& settings, const std::string& path,
                        Messages& messages);

}  // namespace orv
