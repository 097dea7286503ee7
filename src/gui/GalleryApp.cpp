#include "gui/GalleryApp.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Installation.h"
#include "core/Version.h"
#include "core/options/AppLocations.h"
#include "core/platform/FileSystem.h"
#include "gui/CommandLine.h"
#include "gui/MainDialog.h"
#include "gui/shell/QtChoosers.h"
#include "gui/shell/QtDesktop.h"
#include "gui/shell/QtMessages.h"

namespace orv::gui {

namespace {

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

// The chooser gives Open Config an absolute path; a file named on the command line is made one
// too, so that it keeps naming the same file whatever the program does afterwards.
std::string Absolute(const std::string& path) {
  return path.starts_with('/') ? path : CurrentDirectory() + "/" + path;
}

bool Print(std::FILE* stream, const std::string& text) {
  return std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

int GalleryApp::Run(int& argc, char** argv) {
  // Help and version answer before the window system is reached, so that they work in a
  // terminal without a display (and while the manual page is made at build time).
  const StartOptions early = ParseCommandLine(Arguments(argc, argv));
  if (early.action == StartOptions::Action::ShowHelp ||
      early.action == StartOptions::Action::ShowVersion) {
    return Print(stdout, early.text) ? 0 : 1;
  }

  QApplication app(argc, argv);
  const StartOptions options = ParseCommandLine(Arguments(argc, argv));
  if (options.action == StartOptions::Action::Fail) {
    Print(stderr, "orv: " + options.text + "\nTry 'orv --help' for more information.\n");
    return 2;
  }
  QApplication::setApplicationName(QString::fromLatin1(kAppName));
  QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QApplication::setWindowIcon(QIcon::fromTheme(QString::fromLatin1(kApplicationId),
                                               QIcon(QStringLiteral(":/icons/orv.png"))));
  QtMessages messages;
  QtDesktop desktop;
  QtChoosers choosers;
  MainDialog dialog(messages, desktop, choosers, IniFileLocation(CurrentDirectory()));
  messages.SetOwner(&dialog);
  choosers.SetOwner(&dialog);
  dialog.SetInstalledHelpPages(
      InstalledHelpPages(QCoreApplication::applicationDirPath().toStdString()));
  if (!options.configFile.empty())
    OpenConfigAtStart(dialog, options.configFile);
  // The dialog's result is of no interest: closing the window ends the program.
  dialog.exec();
  return 0;
}

void OpenConfigAtStart(MainDialog& dialog, const std::string& file) {
  QTimer::singleShot(0, &dialog, [&dialog, path = Absolute(file)] { dialog.OpenConfigFile(path); });
}

}  // namespace orv::gui
