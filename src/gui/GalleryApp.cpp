#include "gui/GalleryApp.h"

#include <QApplication>
#include <QIcon>

#include "core/options/IniFile.h"
#include "core/platform/FileSystem.h"
#include "gui/MainDialog.h"
#include "gui/shell/QtChoosers.h"
#include "gui/shell/QtDesktop.h"
#include "gui/shell/QtMessages.h"

namespace orv::gui {

int GalleryApp::Run() {
  QApplication::setApplicationName(QString::fromLatin1(kAppName));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/orv.png")));
  QtMessages messages;
  QtDesktop desktop;
  QtChoosers choosers;
  MainDialog dialog(messages, desktop, choosers, MakeIniPath(CurrentDirectory()));
  messages.SetOwner(&dialog);
  choosers.SetOwner(&dialog);
  // The dialog's result is of no interest: closing the window ends the program.
  dialog.exec();
  return 0;
}

}  // namespace orv::gui
