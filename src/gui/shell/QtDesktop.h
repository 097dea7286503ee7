// The desktop's shell for the desktop application: default handlers through QDesktopServices,
// programs started directly (no shell between), and the desktop's text editor.
#pragma once

#include "core/platform/Desktop.h"

namespace orv::gui {

class QtDesktop : public Desktop {
 public:
  bool OpenDocument(const std::string& path) override;
  bool StartProgram(const std::string& program, const std::vector<std::string>& args) override;
  bool OpenInTextEditor(const std::string& path) override;
};

// The first of the usual graphical text editors found on the PATH, then $VISUAL and $EDITOR;
// empty when there is none.
std::string FindTextEditor();

}  // namespace orv::gui
