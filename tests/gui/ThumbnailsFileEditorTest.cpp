/*
 * Drives the thumbnails file editor as a user would, through its menu, buttons, lists and
 * keyboard, and checks what it shows, saves and asks. Open has to come before any lookup, because
 * the controls are searched for in the editor it builds, and scripted answers have to be in place
 * before the command that asks for them. Results are read back from the widgets, the saved file
 * and the records kept by the fakes.
 */
#include "gui/tools/ThumbnailsFileEditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

#include "core/thumbfile/ThumbnailsFile.h"
#include "gui/support/FakeChoosers.h"
#include "gui/support/ListRows.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::FakeChoosers;
using test::FakeDesktop;
using test::RecordingMessages;
using test::TempDir;

using test::Rows;

class ThumbnailsFileEditorTest : public ::testing::Test {
 protected:
  // Searches the whole widget tree, since findChild is recursive, for an object with this name and
  // type W. A wrong id or type is reported with the id and gives null.
  template <typename W>
  W* Find(const char* id) {
    W* w = editor->findChild<W*>(QString::fromUtf8(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  void Click(const char* id) { Find<QPushButton>(id)->click(); }
  void Menu(const char* id) { Find<QAction>(id)->trigger(); }
  QListWidget* Thumbnails() { return Find<QListWidget>("1122"); }
  QListWidget* Directory() { return Find<QListWidget>("1117"); }

  // Replaces any earlier editor. Events still waiting after show() are handled here, so the test
  // starts on a settled window.
  void Open(std::string fileName = {}) {
    editor = std::make_unique<gui::ThumbnailsFileEditor>(messages, desktop, choosers, fileName);
    editor->show();
    QApplication::processEvents();
  }

  TempDir dir;
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  // Declared last so that it is destroyed first, while the fakes passed to its constructor still
  // exist.
  std::unique_ptr<gui::ThumbnailsFileEditor> editor;
};

TEST_F(ThumbnailsFileEditorTest, BuildsAFileFromTheDirectory) {
  const std::string folder = dir.MakeDir("thumbs");
  for (const char* name : {"b.jpg", "A.jpg", "c.jpg"})
    dir.Write(std::string("thumbs/") + name, "x");
  const std::string file = dir / "gallery.txt";
  // New takes one answer from each queue, the file to save to and the folder to list. A second
  // request would find its queue empty and count as Cancel.
  choosers.files = {file};
  choosers.folders = {folder};
  Open();

  Menu("32783");  // New
  ASSERT_EQ(choosers.fileSpecs.size(), 1u);
  EXPECT_TRUE(choosers.fileSpecs[0].save);
  EXPECT_TRUE(choosers.fileSpecs[0].overwritePrompt);
  EXPECT_EQ(choosers.folderTitles, std::vector<std::string>{"Select Folder Containing Thumbnails"});
  EXPECT_EQ(Find<QLineEdit>("1064")->text().toStdString(), folder);
  EXPECT_EQ(Find<QLineEdit>("1065")->text().toStdString(), file);
  for (const char* id : {"1064", "1065"}) {
    const QPalette palette = Find<QLineEdit>(id)->palette();
    EXPECT_TRUE(Find<QLineEdit>(id)->isReadOnly()) << id;
    EXPECT_EQ(palette.color(QPalette::Base), palette.color(QPalette::Window)) << id;
  }
  EXPECT_EQ(Rows(Directory()), (QStringList{QStringLiteral("A.jpg"), QStringLiteral("b.jpg"),
                                            QStringLiteral("c.jpg")}));

  Directory()->item(0)->setSelected(true);
  Directory()->item(2)->setSelected(true);
  Click("1120");  // <<
  EXPECT_EQ(Rows(Thumbnails()), (QStringList{QStringLiteral("A.jpg"), QStringLiteral("c.jpg")}));
  EXPECT_EQ(Rows(Directory()), QStringList{QStringLiteral("b.jpg")});

  // Row 1 is c.jpg, so the typed word belongs to it. After the move it is row 0, and A.jpg, which
  // has no description yet, is row 1.
  Thumbnails()->setCurrentRow(1);
  QTest::keyClicks(Find<QPlainTextEdit>("1118"), QStringLiteral("Sunset"));
  Click("1108");  // top: c.jpg first, its text stored and still shown
  EXPECT_EQ(Rows(Thumbnails()), (QStringList{QStringLiteral("c.jpg"), QStringLiteral("A.jpg")}));
  EXPECT_EQ(Thumbnails()->currentRow(), 0);
  EXPECT_EQ(Find<QPlainTextEdit>("1118")->toPlainText(), QStringLiteral("Sunset"));
  Thumbnails()->setCurrentRow(1);
  EXPECT_EQ(Find<QPlainTextEdit>("1118")->toPlainText(), QString());
  QTest::keyClicks(Find<QPlainTextEdit>("1118"), QStringLiteral("two"));
  // Return must not break the line in the file: an entry is a name line followed by one
  // description line, so "two", Return, "lines" is saved as "two lines".
  QTest::keyClick(Find<QPlainTextEdit>("1118"), Qt::Key_Return);
  QTest::keyClicks(Find<QPlainTextEdit>("1118"), QStringLiteral("lines"));

  Menu("32772");  // Save: the typed text is stored first
  EXPECT_EQ(TempDir::Read(file), std::string(kThumbnailsSignature) + "\r\n" + folder +
                                     "\r\nc.jpg\r\nSunset\r\nA.jpg\r\ntwo lines\r\n");
  EXPECT_EQ(
      messages.Texts(),
      std::vector<std::string>{"A total of 2 thumbnails and descriptions were saved in\n" + file});

  // Just saved, nothing to ask about; a word typed since is.
  EXPECT_FALSE(editor->model().HasUnsavedChanges());
  QTest::keyClicks(Find<QPlainTextEdit>("1118"), QStringLiteral(" more"));
  // Cancel answers the Close button and keeps the window open; No answers Escape and lets it
  // close. With the save report that makes three messages, the first question being at index 1.
  messages.answers = {MessageAnswer::Cancel, MessageAnswer::No};
  Click("2");
  EXPECT_TRUE(editor->isVisible());
  QTest::keyClick(editor.get(), Qt::Key_Escape);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(messages.Texts().size(), 3u);
  EXPECT_EQ(messages.Texts()[1], "Do you want to save changes?");
}

TEST_F(ThumbnailsFileEditorTest, NamedEditorLoadsItsFileWhenItOpens) {
  const std::string folder = dir.MakeDir("thumbs");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    dir.Write(std::string("thumbs/") + name, "x");
  // The file names only c.jpg, so the directory list must show just the folder's other two files.
  const std::string file = dir.Write(
      "g.txt", std::string(kThumbnailsSignature) + "\r\n" + folder + "\r\nc.jpg\r\nsea\r\n");
  Open(file);
  EXPECT_EQ(Find<QLineEdit>("1064")->text().toStdString(), folder);
  EXPECT_EQ(Find<QLineEdit>("1065")->text().toStdString(), file);
  EXPECT_EQ(Rows(Thumbnails()), QStringList{QStringLiteral("c.jpg")});
  EXPECT_EQ(Rows(Directory()), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));

  // Double-clicking a row sends it to the other list.
  QListWidget* box = Thumbnails();
  // Taken before the clicks, since the row is gone once the double click has moved it. The
  // rectangle is in viewport coordinates, so the events go to the viewport.
  const QRect rect = box->visualItemRect(box->item(0));
  QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(Find<QPlainTextEdit>("1118")->toPlainText(), QStringLiteral("sea"));
  QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(Rows(Thumbnails()), QStringList());
  EXPECT_EQ(Rows(Directory()), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"),
                                            QStringLiteral("c.jpg")}));
  EXPECT_EQ(Find<QPlainTextEdit>("1118")->toPlainText(), QString());

  // The description box holds at most 1024 characters, however the text arrives.
  auto* description = Find<QPlainTextEdit>("1118");
  description->setPlainText(QString(1500, QLatin1Char('x')));
  EXPECT_EQ(description->toPlainText().size(), 1024);
  // Typing into the full box is refused where the caret stands; the text and caret stay.
  QTextCursor caret = description->textCursor();
  // The caret sits inside the text and Z differs from the x's, so a box that took the letter and
  // then trimmed the end would be noticed: Z at position 10 and the caret at 11.
  caret.setPosition(10);
  description->setTextCursor(caret);
  QTest::keyClicks(description, QStringLiteral("Z"));
  EXPECT_EQ(description->toPlainText(), QString(1024, QLatin1Char('x')));
  EXPECT_EQ(description->textCursor().position(), 10);

  Click("1124");
  EXPECT_EQ(desktop.opened, std::vector<std::string>{folder});
  // Enter closes nothing.
  QTest::keyClick(editor.get(), Qt::Key_Return);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(messages.shown.empty());
}

// With no file loaded and nothing typed there is nothing to save, so closing must not raise a
// message at all.
TEST_F(ThumbnailsFileEditorTest, UnnamedEditorClosesWithoutAsking) {
  Open();
  Click("1124");  // no directory: nothing to open
  EXPECT_TRUE(desktop.opened.empty());
  editor->close();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace orv
