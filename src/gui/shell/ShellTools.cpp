// Placeholder until the shell tools land.
#include "gui/shell/ShellTools.h"

namespace orv::gui {

bool ShellTools::BrowseForFolder(const std::string&, QLineEdit*, bool) { return false; }
void ShellTools::ChooseAnyFile(QLineEdit*) {}
bool ShellTools::ChooseConfigFile(std::string&, bool) { return false; }
bool ShellTools::ChooseTextFile(bool, QLineEdit*, std::string&) { return false; }
void ShellTools::ChooseExecutable(std::string&) {}
bool ShellTools::EditInNotepad(QLineEdit*, std::string&) { return false; }
bool ShellTools::CheckExists(const std::string&) { return false; }
void ShellTools::OpenInExplorer(const std::string&) {}

}  // namespace orv::gui
