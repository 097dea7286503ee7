#include "gui/GalleryApp.h"

#include <QApplication>
#include <QEvent>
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
#include "gui/ProgramIcon.h"
#include "gui/ProgramStyle.h"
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

// Sets the program's icon, for the windows that have none of their own, once `window` (which
// carries its own) has been drawn for the first time: looking it up in the icon theme takes a
// good part of the start, and nothing on the screen waits for it before then.
class ProgramIconAfterFirstPaint : public QObject {
 public:
  explicit ProgramIconAfterFirstPaint(QWidget& window) : QObject(&window) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      watched->removeEventFilter(this);
      QTimer::singleShot(0, this, [this] {
        QApplication::setWindowIcon(
            QIcon::fromTheme(QString::fromLatin1(kApplicationId), ProgramIcon()));
        deleteLater();
      });
    }
    return false;
  }
};

void SetProgramIconAfterFirstPaint(QWidget& window) {
  new ProgramIconAfterFirstPaint(window);
}

}  // namespace

int GalleryApp::Run(int& argc, char** argv, const AppLocations& locations) {
  // The command line is answered before the window system is reached, so that help, version
  // and a wrong argument work in a terminal without a display (and while the manual page is
  // made at build time).
  const StartOptions options = ParseCommandLine(Arguments(argc, argv));
  switch (options.action) {
    case StartOptions::Action::ShowHelp:
    case StartOptions::Action::ShowVersion:
      return Print(stdout, options.text) ? 0 : 1;
    case StartOptions::Action::Fail:
      Print(stderr, "orv: " + options.text + "\nTry 'orv --help' for more information.\n");
      return 2;
    case StartOptions::Action::Start:
      break;
  }

  QApplication app(argc, argv);
  QApplication::setStyle(new ProgramStyle);
  QApplication::setApplicationName(QString::fromLatin1(kAppName));
  QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
  QtMessages messages;
  QtDesktop desktop;
  QtChoosers choosers;
  MainDialog dialog(messages, desktop, choosers, locations);
  messages.SetOwner(&dialog);
  choosers.SetOwner(&dialog);
  dialog.SetInstalledHelpPages(
      InstalledHelpPages(QCoreApplication::applicationDirPath().toStdString()));
  SetProgramIconAfterFirstPaint(dialog);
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
