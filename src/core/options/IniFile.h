// orv.ini: the options ORV keeps between runs, in a Windows profile file ("[section]" lines and
// "key=value" lines). Every key is a row of one table: its section, key, kind, default and
// limit, and where it lives in IniOptions. Reading, the update that keeps every other byte of the
// file, and their tests all come from the table: a new option is a member of IniOptions and a
// row of the table (IniFile.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/platform/Result.h"

namespace orv {

// Where a window stood when it last closed, in the toolkit's pixels; a width of 0 for a window
// that has not closed yet.
struct WindowPlace {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool maximized = false;  // kept for the main window only
  bool known() const { return width > 0 && height > 0; }
  friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The settings files last opened or saved, newest first; unused places are empty.
inline constexpr size_t kRecentFiles = 8;
using RecentFiles = std::array<std::string, kRecentFiles>;
// The longest path kept among them: one cut short would name another file.
inline constexpr size_t kMaxRecentPath = 4095;

struct IniOptions {
  // Every option at its default.
  IniOptions();

  std::string imageEditorPath;       // [Options] editor
  std::string thumbnailCreatorPath;  // [Options] creator
  WindowPlace mainWindow;            // [MainWindow] x, y, width, height, maximized
  WindowPlace batchRenameWindow;     // [BatchRename] x, y, width, height
  WindowPlace editorWindow;          // [ThumbnailsFileEditor] x, y, width, height
  WindowPlace makeThumbnailsWindow;  // [MakeThumbnails] x, y, width, height
  RecentFiles recentFiles;           // [RecentFiles] file1 ... file8
  friend bool operator==(const IniOptions&, const IniOptions&) = default;
};

// `path` goes first among the recent files, once; the oldest beyond kRecentFiles drops off. A
// path longer than kMaxRecentPath is not kept.
void AddRecentFile(RecentFiles& files, const std::string& path);
// `path` leaves the recent files; those after it move up.
void RemoveRecentFile(RecentFiles& files, const std::string& path);

enum class IniKind {
  Text,     // a value as it stands
  Integer,  // a whole number in decimal
  Flag,     // 1 or 0
};

struct IniKey {
  std::string_view section;
  std::string_view key;
  IniKind kind;
  std::string_view defaultValue;  // as the file holds it
  // Text: the most bytes a read keeps (values pass through 260-byte buffers, as the Windows
  // profile functions read them). Integer: the greatest magnitude a read takes; a value beyond
  // it, or one that is no whole number, reads as the default. Flag: unused.
  int64_t limit;
  // Exactly one accessor matches the kind.
  std::string* (*text)(IniOptions&) = nullptr;
  int* (*integer)(IniOptions&) = nullptr;
  bool* (*flag)(IniOptions&) = nullptr;
  // False for a key a write leaves out while it holds its default and the file does not hold
  // it yet: a window's place, a recent file. The Options dialog's keys are always written.
  bool writtenAtDefault = true;
};

// Every key, in the order a write puts new ones into the file.
std::span<const IniKey> AllIniKeys();
// The value of a key as the file holds it after a write.
std::string IniValueText(const IniKey& key, const IniOptions& options);
// Sets a key from the text a file holds for it (blanks and quotes already taken off): a text cut
// to its limit, a whole number within its limit, a flag "1" or "0". False for a text the key
// cannot take; the option is unchanged then.
bool SetIniValue(const IniKey& key, IniOptions& options, std::string_view text);

// The ini file's path: `workingDirectory` + "/orv.ini".
std::string MakeIniPath(const std::string& workingDirectory);
// The options that the text of an ini file holds; a missing section or key, or a value a key
// cannot take, gives its default. As with the Windows profile functions, names compare without
// regard to case, the first section and the first key of a name count, blanks around a value are
// dropped and then one pair of matching quotes (double or single) around it.
IniOptions ParseOptions(std::string_view content);
// The text of the ini file after writing every key into `content`, in table order, keeping
// every other section, key, comment and line end. Values are written exactly as held; a value
// that holds a line feed is refused.
Result<std::string> UpdateOptions(std::string_view content, const IniOptions& options);

// ParseOptions of the file; a missing or unreadable file gives the defaults.
IniOptions ReadOptions(const std::string& iniPath);
// UpdateOptions of the file (or of an empty text when there is none), saved safely, its
// directory made when missing. Fails when the file could not be written, with the system's
// reason where a system call failed.
Status WriteOptions(const std::string& iniPath, const IniOptions& options);

}  // namespace orv
