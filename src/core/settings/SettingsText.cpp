// The settings text.
//
//   outputDir=/srv/www/holiday
//   # a comment
//   extraText=Two\nlines, one \\ backslash
//
// - UTF-8 lines "NAME=VALUE", one setting each, every one in the settings table's order when
//   ORV writes them. NAME is the setting's name as the table spells it, with nothing around it;
//   VALUE is everything after the first "=", exactly as it stands (blanks kept, "=" allowed).
// - In VALUE a backslash is written "\\", a line feed "\n" and a carriage return "\r"; a
//   backslash followed by anything else is an error.
// - Lines end in LF; one CR before the LF is dropped, so a file saved with CR LF reads the same.
//   A blank line, or one whose first character that is not a blank is "#", says nothing. A UTF-8
//   byte order mark before the first line is skipped.
// - A setting the text leaves out keeps its default. A line that is not NAME=VALUE, a name the
//   table does not know, a setting named twice, a value its kind or range refuses, a zero byte, or
//   a text of more than kMaxSettingsTextBytes is an error that names the line: nothing is taken
//   from such a text.
// - A value that is not valid UTF-8 was written on Windows and is read as windows-1252, as the
//   texts of a config record are.
//
// After the record of a .orv the same lines follow a marker line (ConfigFile.cpp); only the
// settings that the record has no field for may stand there.
#include "core/settings/SettingsText.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "core/platform/Strings.h"

namespace orv {

namespace {

constexpr std::string_view kBlanks = " \t";

// The bytes a value writes as a backslash and a letter.
struct Escape {
  char byte;
  char letter;
};
constexpr Escape kEscapes[] = {{'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'}};
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Assignment {
  const SettingInfo* info;
  std::string value;
};

Result<Assignment> ParseAssignment(std::string_view text) {
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos)
    return Fail("expected NAME=VALUE");
  const std::string_view name = text.substr(0, eq);
  const SettingInfo* info = FindSetting(name);
  if (info == nullptr)
    return Fail("unknown setting \"" + std::string(name) + "\"");
  Result<std::string> value = UnescapeSettingValue(text.substr(eq + 1));
  if (!value)
    return Fail(std::string(name) + ": " + value.reason());
  return Assignment{info, std::move(*value)};
}

bool SaysNothing(std::string_view line) {
  const size_t first = line.find_first_not_of(kBlanks);
  return first == std::string_view::npos || line[first] == '#';
}

Result<GallerySettings> ReadLines(std::string_view text, std::string_view source,
                                  bool afterRecord) {
  const size_t firstLine = afterRecord ? 2 : 1;
  const auto failAt = [&](size_t line, const std::string& reason) {
    return Fail(afterRecord ? std::string(source) + ", line " + std::to_string(line) +
                                  " after the record: " + reason
                            : std::string(source) + ":" + std::to_string(line) + ": " + reason);
  };
  if (text.size() > kMaxSettingsTextBytes) {
    return Fail(std::string(source) + ": more than " + std::to_string(kMaxSettingsTextBytes >> 20) +
                " MiB, too long for settings");
  }
  if (!afterRecord && text.starts_with(kByteOrderMark))
    text.remove_prefix(kByteOrderMark.size());

  GallerySettings settings;
  const std::span<const SettingInfo> all = AllSettings();
  std::vector<size_t> setOnLine(all.size(), 0);
  size_t lineNumber = firstLine;
  for (size_t pos = 0; pos < text.size(); ++lineNumber) {
    const size_t lf = text.find('\n', pos);
    std::string_view line =
        text.substr(pos, lf == std::string_view::npos ? std::string_view::npos : lf - pos);
    pos = lf == std::string_view::npos ? text.size() : lf + 1;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos)
      return failAt(lineNumber, "a zero byte");
    if (SaysNothing(line))
      continue;

    Result<Assignment> assignment = ParseAssignment(line);
    if (!assignment)
      return failAt(lineNumber, assignment.reason());
    const SettingInfo& info = *assignment->info;
    if (afterRecord && info.kept != Kept::AfterRecord) {
      return failAt(lineNumber, std::string(info.name) + (info.kept == Kept::InRecord
                                                              ? " belongs in the record"
                                                              : " is not kept in a .orv"));
    }
    size_t& earlier = setOnLine[static_cast<size_t>(&info - all.data())];
    if (earlier != 0) {
      return failAt(lineNumber,
                    std::string(info.name) + " is set on line " + std::to_string(earlier) + " too");
    }
    earlier = lineNumber;
    if (Status set = SetSettingFromText(info, settings, TextFromStoredBytes(assignment->value));
        !set) {
      return failAt(lineNumber, set.reason());
    }
  }
  return settings;
}

}  // namespace

std::string EscapeSettingValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [c](const Escape& e) { return e.byte == c; });
    if (escape == std::end(kEscapes)) {
      out += c;
    } else {
      out += '\\';
      out += escape->letter;
    }
  }
  return out;
}

Result<std::string> UnescapeSettingValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    const char letter = i + 1 < text.size() ? text[++i] : '\0';
    const auto escape = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                     [letter](const Escape& e) { return e.letter == letter; });
    if (escape == std::end(kEscapes))
      return Fail("a backslash in the value must start \\\\, \\n or \\r");
    out += escape->byte;
  }
  return out;
}

std::string SettingLine(const SettingInfo& info, const GallerySettings& settings) {
  return std::string(info.name) + "=" + EscapeSettingValue(SettingValueText(info, settings)) + "\n";
}

std::string SettingsText(const GallerySettings& settings) {
  std::string text;
  for (const SettingInfo& info : AllSettings())
    text += SettingLine(info, settings);
  return text;
}

Status SetSettingFromAssignment(GallerySettings& settings, std::string_view assignment) {
  Result<Assignment> parsed = ParseAssignment(assignment);
  if (!parsed)
    return std::move(parsed).failure();
  return SetSettingFromText(*parsed->info, settings, parsed->value);
}

Result<GallerySettings> SettingsFromText(std::string_view text, std::string_view source) {
  return ReadLines(text, source, false);
}

Result<GallerySettings> SettingsFromLinesAfterRecord(std::string_view text,
                                                     std::string_view source) {
  return ReadLines(text, source, true);
}

}  // namespace orv
