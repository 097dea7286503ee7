#include "gui/shell/ShellTools.h"

#include <QLineEdit>

#include "core/platform/FileSystem.h"
#include "core/platform/ShellChecks.h"
#include "gui/shell/QtDesktop.h"

namespace orv::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

FileDialogSpec TextFileSpec(bool open) {
  return FileDialogSpec{!open, "Text Files (*.txt)", "txt", true};
}

}  // namespace

bool ShellTools::BrowseForFolder(const std::string& title, QLineEdit* target, bool webPath) {
  const std::optional<std::string> folder = choosers_.ChooseFolder(title);
  if (!folder)
    return false;
  if (target != nullptr)
    target->setText(Q(webPath ? MakeWebPath(*folder) : *folder));
  return true;
}

void ShellTools::ChooseAnyFile(QLineEdit* target) {
  const std::optional<std::string> file =
      choosers_.ChooseFile(FileDialogSpec{false, "All Files (*)", "", false});
  if (file && target != nullptr)
    target->setText(Q(MakeWebPath(*file)));
}

bool ShellTools::ChooseConfigFile(std::string& result, bool open) {
  const std::optional<std::string> file = choosers_.ChooseFile(
      FileDialogSpec{!open, "ORV Config Files (*.orv);;ORV Settings Text (*.conf)", "orv", true});
  if (!file)
    return false;
  result = *file;
  return true;
}

bool ShellTools::ChooseTextFile(bool open, QLineEdit* target, std::string& result) {
  const std::optional<std::string> file = choosers_.ChooseFile(TextFileSpec(open));
  if (!file)
    return false;
  result = *file;
  if (target != nullptr)
    target->setText(Q(result));
  return true;
}

void ShellTools::ChooseExecutable(std::string& result) {
  // Programs here carry no extension, so the chooser shows every file.
  const std::optional<std::string> file = choosers_.ChooseFile(FileDialogSpec{false, "", "", true});
  if (file)
    result = *file;
}

bool ShellTools::EditInNotepad(QLineEdit* source, std::string& result) {
  const std::string text = source != nullptr ? source->text().toStdString() : std::string();
  if (text.empty()) {
    // Nothing to open, so nothing failed as far as the caller goes; but a click that does
    // nothing visible leaves the user guessing.
    if (const Status started = desktop_.OpenInTextEditor({}); !started)
      messages_.Error(started.reason(), "Error", MessageIcon::Error);
    return true;
  }
  result = text;
  if (const Status opened = desktop_.OpenInTextEditor(text); !opened) {
    messages_.Error(WithSystemReason("Error opening file!", text, opened.reason()), "Error",
                    MessageIcon::Error);
    return false;
  }
  return true;
}

bool ShellTools::CheckExists(const std::string& path) {
  return orv::CheckExists(messages_, path);
}

void ShellTools::OpenInExplorer(const std::string& directory) {
  if (!directory.empty())
    desktop_.OpenDocument(directory);
}

}  // namespace orv::gui
