#include "core/options/IniFile.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

constexpr std::string_view kSection = "Options";
constexpr std::string_view kEditorKey = "editor";
constexpr std::string_view kCreatorKey = "creator";
// Values pass through 260-byte buffers on the way in.
constexpr size_t kMaxValue = 259;
constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos)
    return {};
  const size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// One line of the file: its text, and the line end it had ("\r\n", "\n", or none on a last
// line), so that lines we do not touch are written back byte for byte. Both view the file's
// text or strings that outlive the lines.
struct Line {
  std::string_view text;
  std::string_view end;
};

constexpr std::string_view kNewLineEnd = "\r\n";

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t lf = content.find('\n', pos);
    if (lf == std::string_view::npos) {
      lines.push_back({content.substr(pos), ""});
      break;
    }
    const bool crlf = lf > pos && content[lf - 1] == '\r';
    const size_t textEnd = crlf ? lf - 1 : lf;
    lines.push_back(
        {content.substr(pos, textEnd - pos), content.substr(textEnd, lf + 1 - textEnd)});
    pos = lf + 1;
  }
  return lines;
}

// The name of a section line ("[name]", blanks around it ignored), nullopt for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[')
    return std::nullopt;
  std::string_view name = trimmed.substr(1);
  const size_t close = name.find(']');
  if (close != std::string_view::npos)
    name = name.substr(0, close);
  return Trim(name);
}

struct KeyLine {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos)
    return std::nullopt;
  return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

// Where the [Options] section lies: the index of its header line and one past its last line.
// The first section of that name counts, as with the Windows profile functions.
struct SectionRange {
  size_t header = 0;
  size_t end = 0;
};

std::optional<SectionRange> FindOptionsSection(const std::vector<Line>& lines) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> name = SectionName(lines[i].text);
    if (!name || !EqualsNoCase(*name, kSection))
      continue;
    size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text))
      ++end;
    return SectionRange{i, end};
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const std::vector<Line>& lines, const SectionRange& section,
                              std::string_view key) {
  for (size_t i = section.header + 1; i < section.end; ++i) {
    const std::optional<KeyLine> parsed = ParseKeyLine(lines[i].text);
    if (parsed && EqualsNoCase(parsed->key, key))
      return i;
  }
  return std::nullopt;
}

// Quotes around a value let it keep blanks at its ends; a value that itself begins and ends
// with the same quote mark needs a second pair. One pair is taken off, and only when both ends
// hold the same mark.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string ReadValue(const std::vector<Line>& lines, const std::optional<SectionRange>& section,
                      std::string_view key) {
  if (!section)
    return {};
  const std::optional<size_t> at = FindKey(lines, *section, key);
  if (!at)
    return {};
  return std::string(Unquote(ParseKeyLine(lines[*at].text)->value).substr(0, kMaxValue));
}

// A value is written on a line of its own; a line feed inside it would start new lines (and
// could pose as other keys or sections).
bool FitsOnOneLine(std::string_view value) {
  return value.find('\n') == std::string_view::npos;
}

}  // namespace

std::string MakeIniPath(const std::string& workingDirectory) {
  return workingDirectory + "/orv.ini";
}

ProgramPaths ParseOptions(std::string_view content) {
  const std::vector<Line> lines = SplitLines(content);
  const std::optional<SectionRange> section = FindOptionsSection(lines);
  ProgramPaths paths;
  paths.imageEditorPath = ReadValue(lines, section, kEditorKey);
  paths.thumbnailCreatorPath = ReadValue(lines, section, kCreatorKey);
  return paths;
}

std::optional<std::string> UpdateOptions(std::string_view content, const ProgramPaths& paths) {
  if (!FitsOnOneLine(paths.imageEditorPath) || !FitsOnOneLine(paths.thumbnailCreatorPath)) {
    return std::nullopt;
  }
  std::vector<Line> lines = SplitLines(content);

  static const std::string kSectionLine = "[" + std::string(kSection) + "]";
  const std::string editorLine = std::string(kEditorKey) + "=" + paths.imageEditorPath;
  const std::string creatorLine = std::string(kCreatorKey) + "=" + paths.thumbnailCreatorPath;
  const std::pair<std::string_view, std::string_view> entries[] = {{kEditorKey, editorLine},
                                                                   {kCreatorKey, creatorLine}};
  std::optional<SectionRange> section = FindOptionsSection(lines);
  if (!section) {
    if (!lines.empty() && lines.back().end.empty())
      lines.back().end = kNewLineEnd;
    lines.push_back({kSectionLine, kNewLineEnd});
    section = SectionRange{lines.size() - 1, lines.size()};
  }
  for (const auto& [key, text] : entries) {
    if (const std::optional<size_t> at = FindKey(lines, *section, key)) {
      lines[*at].text = text;
      continue;
    }
    // New keys go after the section's last non-blank line, so that blank lines that set the
    // next section apart stay where they are.
    size_t insertAt = section->end;
    while (insertAt > section->header + 1 && Trim(lines[insertAt - 1].text).empty())
      --insertAt;
    if (lines[insertAt - 1].end.empty())
      lines[insertAt - 1].end = kNewLineEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{text, kNewLineEnd});
    ++section->end;
  }

  std::string out;
  out.reserve(content.size() + editorLine.size() + creatorLine.size() + kSectionLine.size());
  for (const Line& line : lines) {
    out += line.text;
    out += line.end;
  }
  return out;
}

ProgramPaths ReadOptions(const std::string& iniPath) {
  const Result<std::string> content = ReadWholeFile(iniPath);
  return content ? ParseOptions(*content) : ProgramPaths{};
}

Status WriteOptions(const std::string& iniPath, const ProgramPaths& paths) {
  const Result<std::string> content = ReadWholeFile(iniPath);
  // It is there but cannot be read: writing a fresh file would lose what it holds.
  if (!content && PathExists(iniPath))
    return content.failure();
  const std::optional<std::string> updated = UpdateOptions(content.value_or(""), paths);
  if (!updated)
    return Failure{};
  // The first write into the user's configuration directory makes orv/ there (and the
  // configuration directory itself on a fresh account).
  if (const size_t slash = iniPath.rfind('/'); slash != std::string::npos && slash > 0) {
    if (Status made = MakeDirectories(iniPath.substr(0, slash)); !made)
      return made;
  }
  return SaveFileSafely(iniPath, *updated);
}

}  // namespace orv
