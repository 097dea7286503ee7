// A main window over fake seams, with its own ini file and journal folder in a temporary
// directory. Tool dialogs
// never run a modal loop: the runner records them, lets the test act on the dialog, and returns
// the result the test left (Rejected unless it pressed OK).
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/DialogLayout.h"
#include "gui/MainDialog.h"
#include "gui/support/FakeChoosers.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv::test {

class MainDialogTest : public ::testing::Test {
 protected:
  MainDialogTest() { CreateDialog(); }

  // Replaces the window by a fresh one, as a new start of the program would.
  void CreateDialog() {
    dialog.reset();
    dialog = std::make_unique<gui::MainDialog>(messages, desktop, choosers,
                                               AppLocations{dir / "orv.ini", dir / "journals"},
                                               nullptr, [this](QDialog& d) {
                                                 ranDialogs.push_back(d.metaObject()->className());
                                                 if (onDialog)
                                                   onDialog(d);
                                                 return d.result();
                                               });
  }

  template <typename W = QWidget>
  W* Control(QWidget* parent, int id) {
    W* w = parent->findChild<W*>(gui::IdName(id));
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
  }
  QAction* Command(int id) { return Control<QAction>(dialog.get(), id); }
  void Run(int command) { Command(command)->trigger(); }
  void Click(QWidget* parent, int id) {
    QTest::mouseClick(Control<QPushButton>(parent, id), Qt::LeftButton);
  }
  void Type(QWidget* parent, int id, const std::string& text) {
    QLineEdit* edit = Control<QLineEdit>(parent, id);
    edit->clear();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }
  std::string Text(QWidget* parent, int id) {
    return Control<QLineEdit>(parent, id)->text().toStdString();
  }
  std::string Title() const { return dialog->windowTitle().toStdString(); }

  TempDir dir;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  std::vector<std::string> ranDialogs;
  std::function<void(QDialog&)> onDialog;
  std::unique_ptr<gui::MainDialog> dialog;
};

}  // namespace orv::test
