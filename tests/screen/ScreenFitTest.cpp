// The windows on a real X screen (run-under-xvfb.sh gives each run one of its own): each opens
// inside the screen, at any size and scale factor, with every button in reach, and can be
// resized. A picture of the main window is kept in ORV_SCREENSHOTS for a look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>

#include "gui/MainDialog.h"
#include "gui/shell/HeaderFontDialog.h"
#include "gui/shell/OptionsDialog.h"
#include "gui/shell/ShellTools.h"
#include "gui/support/EventsUntil.h"
#include "gui/support/FakeChoosers.h"
#include "gui/tools/BatchRenameDialog.h"
#include "gui/tools/MakeThumbnailsDialog.h"
#include "gui/tools/ThumbnailsFileEditor.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv::test {
namespace {

// Waits for the X server's expose event, however long a loaded machine takes to send it.
void WaitUntilExposed(QWidget* window) {
  HandleEventsUntil([&] { return window->windowHandle() && window->windowHandle()->isExposed(); });
}

QRect OnScreen(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void ExpectInReach(QWidget* window) {
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry()))
      << "window at " << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
      << window->frameGeometry().width() << "x" << window->frameGeometry().height()
      << " on a screen of " << screen.width() << "x" << screen.height();
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->isVisible()) {
      EXPECT_TRUE(screen.contains(OnScreen(button))) << button->text().toStdString();
    }
  }
  // It can be made larger, and back down to no more than the screen holds.
  EXPECT_GT(window->maximumWidth(), window->width());
  EXPECT_LE(window->minimumSizeHint().height(), screen.height());
  EXPECT_LE(window->minimumSizeHint().width(), screen.width());
}

class ScreenFitTest : public ::testing::Test {
 protected:
  TempDir dir;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
};

TEST_F(ScreenFitTest, TheMainWindowOpensInsideTheScreenAndIsKeptAsAPicture) {
  gui::MainDialog main(messages, desktop, choosers, {dir / "orv.ini", dir / "journals"});
  main.show();
  WaitUntilExposed(&main);
  ExpectInReach(&main);

  const QByteArray folder = qgetenv("ORV_SCREENSHOTS");
  if (folder.isEmpty())
    return;
  main.repaint();
  QGuiApplication::sync();
  const QPixmap shot = main.screen()->grabWindow(0);
  ASSERT_FALSE(shot.isNull());
  QDir().mkpath(QString::fromLocal8Bit(folder));
  const QString name =
      QStringLiteral("/main-window-%1.png").arg(qRound(main.devicePixelRatioF() * 100));
  EXPECT_TRUE(shot.save(QString::fromLocal8Bit(folder) + name));
}

TEST_F(ScreenFitTest, EveryToolWindowOpensInsideTheScreen) {
  gui::MainDialog main(messages, desktop, choosers, {dir / "orv.ini", dir / "journals"});
  gui::ShellTools shell(messages, desktop, choosers);
  struct Window {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
  };
  const Window windows[] = {
      {"Options", [&] { return std::make_unique<gui::OptionsDialog>(shell, "", "", &main); }},
      {"Thumbnails File Editor",
       [&] {
         return std::make_unique<gui::ThumbnailsFileEditor>(messages, desktop, choosers,
                                                            std::string(), &main);
       }},
      {"Batch Rename",
       [&] {
         return std::make_unique<gui::BatchRenameDialog>(messages, desktop, choosers,
                                                         dir / "journals", &main);
       }},
      {"Make Thumbnails",
       [&] {
         return std::make_unique<gui::MakeThumbnailsDialog>(
             messages, choosers, gui::MakeThumbnailsDialog::Values{},
             [](const std::string&, const std::string&) {}, &main);
       }},
      {"Font",
       [&] { return std::make_unique<gui::HeaderFontDialog>(FontPreset{"Sans Serif"}, &main); }},
  };
  main.show();
  WaitUntilExposed(&main);
  for (const Window& w : windows) {
    SCOPED_TRACE(w.name);
    std::unique_ptr<QWidget> window = w.make();
    window->show();
    WaitUntilExposed(window.get());
    ExpectInReach(window.get());
  }
}

}  // namespace
}  // namespace orv::test

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
