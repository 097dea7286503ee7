#include "core/options/IniFile.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/SafeSave.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// Values pass through 260-byte buffers on the way in.
constexpr int64_t kMaxPath = 259;

// One row per key. M is the member of IniOptions that holds it.
#define ORV_INI_TEXT(SECTION, KEY, M, DEF, LIMIT)                               \
  IniKey {                                                                      \
    SECTION, KEY, IniKind::Text, DEF, LIMIT, [](IniOptions& o) { return &o.M; } \
  }
#define ORV_INI_INTEGER(SECTION, KEY, M, DEF, LIMIT)                                        \
  IniKey {                                                                                  \
    SECTION, KEY, IniKind::Integer, DEF, LIMIT, nullptr, [](IniOptions& o) { return &o.M; } \
  }
#define ORV_INI_FLAG(SECTION, KEY, M, DEF)                                                    \
  IniKey {                                                                                    \
    SECTION, KEY, IniKind::Flag, DEF, 0, nullptr, nullptr, [](IniOptions& o) { return &o.M; } \
  }

// The keys ORV keeps for itself, written once they hold something: a window's place (far
// beyond any screen refused), a recent file (a whole path: one cut short would name another
// file).
constexpr int64_t kMaxPlace = 100000;
#define ORV_INI_PLACE(SECTION, KEY, M)                                                           \
  IniKey {                                                                                       \
    .section = SECTION, .key = KEY, .kind = IniKind::Integer, .defaultValue = "0",               \
    .limit = kMaxPlace, .integer = [](IniOptions& o) { return &o.M; }, .writtenAtDefault = false \
  }
#define ORV_INI_WINDOW(SECTION, M)                                    \
  ORV_INI_PLACE(SECTION, "x", M.x), ORV_INI_PLACE(SECTION, "y", M.y), \
      ORV_INI_PLACE(SECTION, "width", M.width), ORV_INI_PLACE(SECTION, "height", M.height)
#define ORV_INI_RECENT(KEY, N)                                                         \
  IniKey {                                                                             \
    .section = "RecentFiles", .key = KEY, .kind = IniKind::Text, .defaultValue = "",   \
    .limit = static_cast<int64_t>(kMaxRecentPath),                                     \
    .text = [](IniOptions& o) { return &o.recentFiles[N]; }, .writtenAtDefault = false \
  }

constexpr std::array kIniKeys = {
    ORV_INI_TEXT("Options", "editor", imageEditorPath, "", kMaxPath),
    ORV_INI_TEXT("Options", "creator", thumbnailCreatorPath, "", kMaxPath),
    ORV_INI_WINDOW("MainWindow", mainWindow),
    IniKey{.section = "MainWindow",
           .key = "maximized",
           .kind = IniKind::Flag,
           .defaultValue = "0",
           .limit = 0,
           .flag = [](IniOptions& o) { return &o.mainWindow.maximized; },
           .writtenAtDefault = false},
    ORV_INI_WINDOW("BatchRename", batchRenameWindow),
    ORV_INI_WINDOW("ThumbnailsFileEditor", editorWindow),
    ORV_INI_WINDOW("MakeThumbnails", makeThumbnailsWindow),
    ORV_INI_RECENT("file1", 0),
    ORV_INI_RECENT("file2", 1),
    ORV_INI_RECENT("file3", 2),
    ORV_INI_RECENT("file4", 3),
    ORV_INI_RECENT("file5", 4),
    ORV_INI_RECENT("file6", 5),
    ORV_INI_RECENT("file7", 6),
    ORV_INI_RECENT("file8", 7),
};
static_assert(kRecentFiles == 8, "a row for every recent file");

#undef ORV_INI_TEXT
#undef ORV_INI_INTEGER
#undef ORV_INI_FLAG
#undef ORV_INI_PLACE
#undef ORV_INI_WINDOW
#undef ORV_INI_RECENT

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

// Where a section lies: the index of its header line and one past its last line. The first
// section of that name counts, as with the Windows profile functions.
struct SectionRange {
  size_t header = 0;
  size_t end = 0;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string_view> name = SectionName(lines[i].text);
    if (!name || !EqualsNoCase(*name, section))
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

// The value of a key as the file holds it, blanks and one pair of quotes taken off; nullopt
// when its section or key is missing.
std::optional<std::string_view> FindValue(const std::vector<Line>& lines, const IniKey& key) {
  const std::optional<SectionRange> section = FindSection(lines, key.section);
  if (!section)
    return std::nullopt;
  const std::optional<size_t> at = FindKey(lines, *section, key.key);
  if (!at)
    return std::nullopt;
  return Unquote(ParseKeyLine(lines[*at].text)->value);
}

}  // namespace

bool SetIniValue(const IniKey& key, IniOptions& options, std::string_view text) {
  switch (key.kind) {
    case IniKind::Text:
      *key.text(options) = std::string(text.substr(0, static_cast<size_t>(key.limit)));
      return true;
    case IniKind::Integer: {
      int64_t n = 0;
      const char* end = text.data() + text.size();
      const auto [p, ec] = std::from_chars(text.data(), end, n);
      if (text.empty() || ec != std::errc() || p != end || n > key.limit || n < -key.limit)
        return false;
      *key.integer(options) = static_cast<int>(n);
      return true;
    }
    case IniKind::Flag:
      if (text != "1" && text != "0")
        return false;
      *key.flag(options) = text == "1";
      return true;
  }
  return false;
}

void AddRecentFile(RecentFiles& files, const std::string& path) {
  RemoveRecentFile(files, path);
  if (path.size() > kMaxRecentPath)
    return;
  std::move_backward(files.begin(), files.end() - 1, files.end());
  files.front() = path;
}

void RemoveRecentFile(RecentFiles& files, const std::string& path) {
  const auto end = std::remove(files.begin(), files.end(), path);
  std::fill(end, files.end(), std::string());
}

std::string MakeIniPath(const std::string& workingDirectory) {
  return workingDirectory + "/orv.ini";
}

IniOptions::IniOptions() {
  for (const IniKey& key : kIniKeys)
    SetIniValue(key, *this, key.defaultValue);
}

std::span<const IniKey> AllIniKeys() {
  return kIniKeys;
}

std::string IniValueText(const IniKey& key, const IniOptions& options) {
  // The accessors take a mutable object; reading through them changes nothing.
  auto& o = const_cast<IniOptions&>(options);
  switch (key.kind) {
    case IniKind::Text:
      return *key.text(o);
    case IniKind::Integer:
      return std::to_string(*key.integer(o));
    case IniKind::Flag:
      return *key.flag(o) ? "1" : "0";
  }
  return {};
}

IniOptions ParseOptions(std::string_view content) {
  const std::vector<Line> lines = SplitLines(content);
  IniOptions options;
  for (const IniKey& key : kIniKeys) {
    // A value the key cannot take leaves its default.
    if (const std::optional<std::string_view> value = FindValue(lines, key))
      SetIniValue(key, options, *value);
  }
  return options;
}

Result<std::string> UpdateOptions(std::string_view content, const IniOptions& options) {
  // Each key's line, in table order; the views of the lines below point into these.
  std::vector<std::string> keyLines;
  std::vector<std::string> sectionLines;
  size_t added = 0;
  for (const IniKey& key : kIniKeys) {
    const std::string value = IniValueText(key, options);
    // A line feed would start a line of its own, which could pose as another key or section.
    if (value.find('\n') != std::string::npos)
      return Fail("the value of " + std::string(key.key) + " holds a line break");
    keyLines.push_back(std::string(key.key) + "=" + value);
    sectionLines.push_back("[" + std::string(key.section) + "]");
    added += keyLines.back().size() + sectionLines.back().size() + 2 * kNewLineEnd.size();
  }

  std::vector<Line> lines = SplitLines(content);
  for (size_t k = 0; k < kIniKeys.size(); ++k) {
    const IniKey& key = kIniKeys[k];
    std::optional<SectionRange> section = FindSection(lines, key.section);
    if (!key.writtenAtDefault && IniValueText(key, options) == key.defaultValue &&
        !(section && FindKey(lines, *section, key.key))) {
      continue;
    }
    if (!section) {
      if (!lines.empty() && lines.back().end.empty())
        lines.back().end = kNewLineEnd;
      lines.push_back({sectionLines[k], kNewLineEnd});
      section = SectionRange{lines.size() - 1, lines.size()};
    }
    if (const std::optional<size_t> at = FindKey(lines, *section, key.key)) {
      lines[*at].text = keyLines[k];
      continue;
    }
    // New keys go after the section's last non-blank line, so that blank lines that set the
    // next section apart stay where they are.
    size_t insertAt = section->end;
    while (insertAt > section->header + 1 && Trim(lines[insertAt - 1].text).empty())
      --insertAt;
    if (lines[insertAt - 1].end.empty())
      lines[insertAt - 1].end = kNewLineEnd;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                 Line{keyLines[k], kNewLineEnd});
  }

  std::string out;
  out.reserve(content.size() + added);
  for (const Line& line : lines) {
    out += line.text;
    out += line.end;
  }
  return out;
}

IniOptions ReadOptions(const std::string& iniPath) {
  const Result<std::string> content = ReadWholeFile(iniPath);
  return content ? ParseOptions(*content) : IniOptions{};
}

Status WriteOptions(const std::string& iniPath, const IniOptions& options) {
  const Result<std::string> content = ReadWholeFile(iniPath);
  // It is there but cannot be read: writing a fresh file would lose what it holds.
  if (!content && PathExists(iniPath))
    return content.failure();
  Result<std::string> updated = UpdateOptions(content.value_or(""), options);
  if (!updated)
    return std::move(updated).failure();
  // The first write into the user's configuration directory makes orv/ there (and the
  // configuration directory itself on a fresh account).
  if (const size_t slash = iniPath.rfind('/'); slash != std::string::npos && slash > 0) {
    if (Status made = MakeDirectories(iniPath.substr(0, slash)); !made)
      return made;
  }
  return SaveFileSafely(iniPath, *updated);
}

}  // namespace orv
