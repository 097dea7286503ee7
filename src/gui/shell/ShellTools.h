// The stateless shell operations every dialog uses: the folder browser, the file choosers,
// the text editor, the file manager and the existence check.
#pragma once

#include <string>

#include "core/platform/Desktop.h"
#include "core/platform/Messages.h"
#include "gui/Choosers.h"

class QLineEdit;

namespace orv::gui {

// Where a chooser opens for a field holding `path` (a relative one taken from `base`, or from
// the working directory without one): the path itself when it names a folder or a file, else
// the nearest folder above it that exists. Empty, the chooser's own start, for an empty path.
std::string ChooserStart(const std::string& path, const std::string& base = {});

class ShellTools {
 public:
  ShellTools(Messages& messages, Desktop& desktop, Choosers& choosers)
      : messages_(messages), desktop_(desktop), choosers_(choosers) {}

  // Each chooser opens where the field (or `result`) points, or at `start` where given.
  // On OK the target's text becomes the folder (in web-path form when asked); true on OK.
  bool BrowseForFolder(const std::string& title, QLineEdit* target, bool webPath,
                       const std::string& start = {});
  // On OK the target's text becomes the chosen file in web-path form.
  void ChooseAnyFile(QLineEdit* target, const std::string& start = {});
  // "ORV Config Files (*.orv)" or "ORV Settings Text (*.conf)", the default extension the one
  // of the kind chosen (".orv" at first); on OK `result` gets the path.
  bool ChooseConfigFile(std::string& result, bool open);
  // "Text Files (*.txt)", default extension ".txt"; on OK `result` and the target (when
  // given) get the path.
  bool ChooseTextFile(bool open, QLineEdit* target, std::string& result);
  // Any file (programs have no extension here); on OK `result` gets the path.
  void ChooseExecutable(std::string& result);
  // A non-empty source text goes into `result` and opens in the text editor ("Error opening
  // file!" when that fails); an empty one starts the editor without a file.
  bool EditInNotepad(QLineEdit* source, std::string& result);
  bool CheckExists(const std::string& path);
  // Opens the directory in the file manager; nothing for an empty path.
  void OpenInExplorer(const std::string& directory);

  Messages& messages() { return messages_; }
  Desktop& desktop() { return desktop_; }
  Choosers& choosers() { return choosers_; }

 private:
  Messages& messages_;
  Desktop& desktop_;
  Choosers& choosers_;
};

}  // namespace orv::gui
