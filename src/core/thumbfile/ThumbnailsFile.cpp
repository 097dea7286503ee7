#include "core/thumbfile/ThumbnailsFile.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SafeSave.h"
#include "core/platform/ShellChecks.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// Splits text into lines at LF; a CR directly before the LF belongs to the line break. Lines
// are taken whole, however long: cutting one would shift every later name and text pair.
// Text after the last LF (a file without a final line break) is a line of its own.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    size_t end = lf;
    if (end > start && text[end - 1] == '\r')
      --end;
    lines.push_back(text.substr(start, end - start));
    start = lf + 1;
  }
  return lines;
}

// The format has no escape for a line break, so one inside a value would split its line and
// shift every pair after it; it is written as a blank instead.
std::string OneLine(std::string_view value) {
  std::string line(value);
  for (char& c : line) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  return line;
}

}  // namespace

bool ReadThumbnailsFile(Messages& messages, Desktop& desktop, const std::string& path,
                        std::string& directory, ImageEntries& entries) {
  const Result<std::string> content = ReadWholeFile(path);
  if (!content) {
    messages.ErrorWithCause("Error opening " + path + ".", path, content.reason());
    return false;
  }
  return ReadThumbnailsText(messages, desktop, path, *content, directory, entries);
}

bool ReadThumbnailsText(Messages& messages, Desktop& desktop, const std::string& path,
                        std::string_view content, std::string& directory, ImageEntries& entries) {
  const std::vector<std::string_view> lines = SplitLines(content);

  const std::string_view signature = kThumbnailsSignature;
  if (lines.empty() || lines[0].substr(0, signature.size()) != signature) {
    messages.Error(
        "Doesn't appear to be an ORV thumbnails file.\nVerify that this file was created with "
        "the\nThumbnails File Editor menu option.");
    return false;
  }

  // Files written on Windows hold windows-1252 text; each line is converted on its own, so a
  // directory line corrected in a UTF-8 editor still reads as typed.
  directory = lines.size() > 1 ? TextFromStoredBytes(lines[1]) : std::string();
  if (!CheckExists(messages, directory)) {
    messages.Error(
        "There seems to be a problem with a path in this thumbnails file.\nCheck the path when "
        "the file is opened, it should be the 2nd line.");
    if (const Status opened = desktop.OpenInTextEditor(path); !opened) {
      messages.Error(WithSystemReason("Couldn't open it in a text editor to correct it.", path,
                                      opened.reason()),
                     "Error", MessageIcon::Error);
    }
    return false;
  }

  for (size_t i = 2; i < lines.size(); i += 2) {
    ImageEntry entry;
    entry.fileName = TextFromStoredBytes(lines[i]);
    // A file that ends right after a name line gives that entry an empty text.
    if (i + 1 < lines.size())
      entry.description = TextFromStoredBytes(lines[i + 1]);
    entries.push_back(std::move(entry));
  }
  return true;
}

std::string ThumbnailsText(const std::string& directory, const ImageEntries& entries) {
  std::string text = kThumbnailsSignature;
  text += '\n';
  text += OneLine(directory);
  text += '\n';
  for (const ImageEntry& entry : entries) {
    text += OneLine(entry.fileName);
    text += '\n';
    text += OneLine(entry.description);
    text += '\n';
  }
  return ToCrLf(text);
}

bool WriteThumbnailsFile(Messages& messages, const std::string& path, const std::string& directory,
                         const ImageEntries& entries) {
  // The old file is replaced only once the new one is complete.
  if (const Status saved = SaveFileSafely(path, ThumbnailsText(directory, entries)); !saved) {
    messages.ErrorWithCause("Error opening " + path, path, saved.reason());
    return false;
  }
  messages.Report("A total of " + std::to_string(entries.size()) +
                      " thumbnails and descriptions were saved in\n" + path,
                  "ORV", MessageIcon::Information);
  return true;
}

}  // namespace orv
