// The seam to the file, folder, colour and font choosers, so that tests script the user's
// choices instead of opening real dialogs.
#pragma once

#include <optional>
#include <string>

#include "core/settings/Colour.h"
#include "core/settings/HeaderFont.h"

namespace orv::gui {

struct FileDialogSpec {
  bool save = false;
  std::string filter;         // Qt form: "Text Files (*.txt)"; empty shows every file
  std::string defaultSuffix;  // appended to a typed name without one, e.g. "txt"; may be empty
  bool overwritePrompt = true;
  // Where the dialog opens: a file it names (selected), or a folder; empty for its own start.
  std::string start;
};

class Choosers {
 public:
  virtual ~Choosers() = default;
  // A folder browser starting at `start` (a folder, or a file in the folder), else in the
  // user's home folder; the chosen folder's full path.
  virtual std::optional<std::string> ChooseFolder(const std::string& title,
                                                  const std::string& start) = 0;
  // An open or save dialog; the chosen file's full path.
  virtual std::optional<std::string> ChooseFile(const FileDialogSpec& request) = 0;
  // The colour chooser, starting at black.
  virtual std::optional<Rgb> ChooseColour() = 0;
  // The header-font chooser: the toolkit's font dialog and a colour choice (starting at black).
  virtual std::optional<FontChoice> ChooseFont(const FontPreset& preset) = 0;
};

}  // namespace orv::gui
