#include "core/options/IniFile.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platform/FileSystem.h"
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
// line), so that lines we do not touch are written back byte for byte.
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    const size_t lf = content.find('\n', pos);
    if (lf == std::string_view::npos) {
      lines.push_back({std::string(content.substr(pos)), ""});
      break;
    }
    const bool crlf = lf > pos && content[lf - 1] == '\r';
    const size_t textEnd = crlf ? lf - 1 : lf;
    lines.push_back({std::string(content.substr(pos, textEnd - pos)), crlf ? "\r\n" : "\n"});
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

std::string ReadValue(const std::vector<Line>& lines, const std::optional<SectionRange>& section,
                      std::string_view key) {
  if (!section)
    return {};
  const std::optional<size_t> at = FindKey(lines, *section, key);
  if (!at)
    return {};
  return std::string(ParseKeyLine(lines[*at].text)->value.substr(0, kMaxValue));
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

ProgramPaths ReadOptions(const std::string& iniPath) {
  const std::optional<std::string> content = ReadWholeFile(iniPath);
  if (!content)
    return {};
  const std::vector<Line> lines = SplitLines(*content);
  const std::optional<SectionRange> section = FindOptionsSection(lines);
  ProgramPaths paths;
  paths.imageEditorPath = ReadValue(lines, section, kEditorKey);
  paths.thumbnailCreatorPath = ReadValue(lines, section, kCreatorKey);
  return paths;
}

bool WriteOptions(const std::string& iniPath, const ProgramPaths& paths, std::string* error) {
  if (!FitsOnOneLine(paths.imageEditorPath) || !FitsOnOneLine(paths.thumbnailCreatorPath)) {
    return false;
  }
  std::vector<Line> lines;
  std::string readError;
  if (std::optional<std::string> content = ReadWholeFile(iniPath, &readError)) {
    lines = SplitLines(*content);
  } else if (PathExists(iniPath)) {
    if (error != nullptr)
      *error = readError;
    // It is there but cannot be read: writing a fresh file would lose what it holds.
    return false;
  }

  const std::pair<std::string_view, const std::string*> entries[] = {
      {kEditorKey, &paths.imageEditorPath}, {kCreatorKey, &paths.thumbnailCreatorPath}};
  std::optional<SectionRange> section = FindOptionsSection(lines);
  if (!section) {
    if (!lines.empty() && lines.back().end.empty())
      lines.back().end = "\r\n";
    lines.push_back({"[" + std::string(kSection) + "]", "\r\n"});
    section = SectionRange{lines.size() - 1, lines.size()};
  }
  for (const auto& [key, value] : entries) {
    std::string text = std::string(key) + "=" + *value;
    if (const std::optional<size_t> at = FindKey(lines, *section, key)) {
      lines[*at].text = std::move(text);
      continue;
    }
    // New keys go after the section's last non-blank line, so that blank lines that set the
    // next section apart stay where they are.
    size_t insertAt = section->end;
    while (insertAt > section->header + 1 && Trim(lines[insertAt - 1].text).empty())
      --insertAt;
    if (lines[insertAt - 1].end.empty())
      lines[insertAt - 1].end = "\r\n";
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                 Line{std::move(text), "\r\n"});
    ++section->end;
  }

  std::string out;
  for (const Line& line : lines)
    out += line.text + line.end;
  // The first write into the user's configuration directory makes orv/ there (and the
  // configuration directory itself on a fresh account).
  if (const size_t slash = iniPath.rfind('/');
      slash != std::string::npos && slash > 0 && !MakeDirectories(iniPath.substr(0, slash))) {
    if (error != nullptr)
      *error = SystemReason(errno);
    return false;
  }
  return SaveFileSafely(iniPath, out, error);
}

}  // namespace orv
