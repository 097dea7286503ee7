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
  Status StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  Status OpenInTextEditor(const std::string& path) override;
};

// How a file is opened for editing: a plain text file with the desktop's default handler for
// text; any other file, one that is not there yet (the editor creates it) or none at all in the
// text editor found on the PATH, started on the file's name. Without such an editor an existing
// file still goes to its default handler, and otherwise there is no program.
struct TextEditorLaunch {
  bool withDefaultHandler = false;
  std::string program;
  std::vector<std::string> args;
};
TextEditorLaunch PlanTextEditor(const std::string& path);

// The first of the usual graphical text editors found on the PATH; empty when there is none.
std::string FindTextEditor();
// What to tell the user when no text editor could be started, and how to get one.
std::string NoTextEditorText();

}  // namespace orv::gui
