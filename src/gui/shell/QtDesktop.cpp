#include "gui/shell/QtDesktop.h"

#include "core/platform/FileSystem.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace orv::gui {

bool QtDesktop::OpenDocument(const std::string& path) {
  if (path.empty())
    return false;
  const QString absolute = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
  return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

Status QtDesktop::StartProgram(const std::string& program, const std::vector<std::string>& args) {
  if (program.empty())
    return Fail("no program given");
  QStringList arguments;
  for (const std::string& a : args)
    arguments.append(QString::fromStdString(a));
  QProcess process;
  process.setProgram(QString::fromStdString(program));
  process.setArguments(arguments);
  if (process.startDetached())
    return Ok();
  // The toolkit names the call that failed ("execv: Permission denied"); the user wants the
  // reason.
  QString reason = process.errorString();
  if (const qsizetype colon = reason.indexOf(QLatin1String(": "));
      colon > 0 && reason.startsWith(QLatin1String("exec"))) {
    reason = reason.mid(colon + 2);
  }
  return Fail(reason.toStdString());
}

Status QtDesktop::OpenInTextEditor(const std::string& path) {
  const TextEditorLaunch launch = PlanTextEditor(path);
  if (launch.withDefaultHandler) {
    if (OpenDocument(path))
      return Ok();
    return Fail("no program to open it was found");
  }
  if (launch.program.empty())
    return Fail(NoTextEditorText());
  return StartProgram(launch.program, launch.args);
}

TextEditorLaunch PlanTextEditor(const std::string& path) {
  TextEditorLaunch launch;
  const bool exists = !path.empty() && PathExists(path);
  // A plain text file's default handler is the desktop's text editor. A snippet named .htm,
  // .css or .js has a handler of its own (a browser, say), which would show it, not edit it.
  if (exists &&
      QMimeDatabase()
              .mimeTypeForFile(QString::fromStdString(path), QMimeDatabase::MatchExtension)
              .name() == QLatin1String("text/plain")) {
    launch.withDefaultHandler = true;
    return launch;
  }
  launch.program = FindTextEditor();
  if (launch.program.empty()) {
    launch.withDefaultHandler = exists;
    return launch;
  }
  if (!path.empty())
    launch.args.push_back(path);
  return launch;
}

namespace {

constexpr const char* kTextEditors[] = {"gedit",      "kate",    "mousepad",
                                        "xed",        "pluma",   "gnome-text-editor",
                                        "featherpad", "leafpad", "kwrite"};

}  // namespace

std::string FindTextEditor() {
  for (const char* name : kTextEditors) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty())
      return found.toStdString();
  }
  // $VISUAL and $EDITOR name terminal editors mostly, which started from a window without a
  // terminal would run unseen; no editor is reported instead.
  return {};
}

std::string NoTextEditorText() {
  std::string names;
  for (const char* name : kTextEditors)
    names += (names.empty() ? "" : ", ") + std::string(name);
  return "No text editor was found.\nInstall one of these so that it is on the PATH:\n" + names +
         ".";
}

}  // namespace orv::gui
