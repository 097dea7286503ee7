/*
 * Gives dialogs one call for a chooser, an editor start or a file check, and passes the work to
 * the Choosers, Desktop and Messages objects behind it. A chooser starts from the field's present
 * text, resolved by ChooserStart(), and the choice is written back after OK; a cancel leaves field
 * and result untouched. Those objects are borrowed and must outlive the ShellTools that refers to
 * them.
 */
#include "gui/shell/ShellTools.h"

#include <QLineEdit>
#include <filesystem>

#include "core/platform/FileSystem.h"
#include "core/platform/ShellChecks.h"
#include "gui/shell/QtDesktop.h"

namespace orv::gui {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// A missing edit reads as empty text, which ChooserStart() turns into the chooser's own start.
std::string Text(const QLineEdit* edit) {
  return edit != nullptr ? edit->text().toStdString() : std::string();
}

}  // namespace

std::string ChooserStart(const std::string& path, const std::string& base) {
  namespace fs = std::filesystem;
  if (path.empty())
    return {};
  std::error_code error;
  fs::path at(path);
  if (at.is_relative())
    at = base.empty() ? fs::absolute(at, error) : fs::path(base) / at;
  // Folds ".." away first, since the climb below uses parent_path(), which merely drops the last
  // component: the parent of /a/b/.. would be /a/b.
  at = at.lexically_normal();
  for (;;) {
    // With /pics/2020/a.jpg and just /pics present, the loop tries the file, then /pics/2020, then
    // returns /pics. The error_code form does not throw; a path that cannot be examined counts as
    // absent and the climb goes on.
    if (fs::exists(at, error))
      return at.string();
    if (!at.has_relative_path())
      return {};
    at = at.parent_path();
  }
}

bool ShellTools::BrowseForFolder(const std::string& title, QLineEdit* target, bool webPath,
                                 const std::string& start) {
  const std::optional<std::string> folder =
      choosers_.ChooseFolder(title, start.empty() ? ChooserStart(Text(target)) : start);
  if (!folder)
    return false;
  if (target != nullptr)
    target->setText(Q(webPath ? MakeWebPath(*folder) : *folder));
  return true;
}

void ShellTools::ChooseAnyFile(QLineEdit* target, const std::string& start) {
  const std::optional<std::string> file = choosers_.ChooseFile(FileDialogSpec{
      false, "All Files (*)", "", false, start.empty() ? ChooserStart(Text(target)) : start});
  if (file && target != nullptr)
    target->setText(Q(MakeWebPath(*file)));
}

bool ShellTools::ChooseConfigFile(std::string& result, bool open) {
  const std::optional<std::string> file = choosers_.ChooseFile(
      FileDialogSpec{!open, "ORV Config Files (*.orv);;ORV Settings Text (*.conf)", "orv", true,
                     ChooserStart(result)});
  if (!file)
    return false;
  result = *file;
  return true;
}

bool ShellTools::ChooseTextFile(bool open, QLineEdit* target, std::string& result) {
  // With a target its text decides the start, and `result` is just an output.
  const std::optional<std::string> file =
      choosers_.ChooseFile(FileDialogSpec{!open, "Text Files (*.txt)", "txt", true,
                                          ChooserStart(target != nullptr ? Text(target) : result)});
  if (!file)
    return false;
  result = *file;
  if (target != nullptr)
    target->setText(Q(result));
  return true;
}

void ShellTools::ChooseExecutable(std::string& result) {
  // Programs here carry no extension, so the chooser shows every file.
  const std::optional<std::string> file =
      choosers_.ChooseFile(FileDialogSpec{false, "", "", true, ChooserStart(result)});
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
  // Set before the editor starts, so `result` holds the name even when false is returned.
  result = text;
  if (const Status opened = desktop_.OpenInTextEditor(text); !opened) {
    messages_.Error(WithSystemReason("Error opening file!", text, opened.reason()), "Error",
                    MessageIcon::Error);
    return false;
  }
  return true;
}

bool ShellTools::CheckExists(const std::string& path) {
  // The qualifier is needed: the plain name would find this one-argument method and not the free
  // function.
  return orv::CheckExists(messages_, path);
}

void ShellTools::OpenInExplorer(const std::string& directory) {
  if (!directory.empty())
    desktop_.OpenDocument(directory);
}

}  // namespace orv::gui
