// The desktop's shell for the desktop application: default handlers through QDesktopServices,
// programs started directly (no shell between), and the desktop's text editor.
#pragma once

#include <string>
#include <vector>

#include "core/platform/Desktop.h"

namespace orv::gui {

class QtDesktop : public Desktop {
 public:
  bool OpenDocument(const std::string& path) override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  bool OpenInTextEditor(const std::string& path) override;
};

// How a file is opened for editing: an existing file with the default handler for its type;
// a file that is not there yet (no handler to look it up by) or none at all in the text editor,
// started on the file's name so that the editor creates it. No program when there is no editor.
struct TextEditorLaunch {
  bool withDefaultHandler = false;
  std::string program;
  std::vector<std::string> args;
};
TextEditorLaunch PlanTextEditor(const std::string& path);

// The first of the usual graphical text editors found on the PATH, then $VISUAL and $EDITOR;
// empty when there is none.
std::string FindTextEditor();

}  // namespace orv::gui
