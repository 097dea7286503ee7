/*
 * Drives the shell helpers with fake choosers, desktop and messages: a test queues an answer,
 * makes a call, then checks the line edit, the returned flag and what the fakes recorded. Queued
 * answers are used up in order, so they must be listed in the order of the calls. Two tests replay
 * the recorded requests in a real QFileDialog. The remaining ones run the Qt-side helpers
 * directly, on temporary folders and files, to see which editor, owner window, error reason or
 * starting folder they pick.
 */
#include "gui/shell/ShellTools.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "gui/shell/QtChoosers.h"
#include "gui/shell/QtDesktop.h"
#include "gui/shell/QtMessages.h"

#include "gui/support/FakeChoosers.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv::test {
namespace {

class ShellToolsTest : public ::testing::Test {
 protected:
  RecordingMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  // The fakes are declared first because shell is built from them and goes on using them; tests
  // change their answers after this point.
  gui::ShellTools shell{messages, desktop, choosers};
  QLineEdit edit;
};

TEST_F(ShellToolsTest, FolderBrowserWritesThePlainOrWebPathForm) {
  const struct {
    const char* chosen;
    bool webPath;
    const char* shown;
  } cases[] = {
      {"C:\\Web\\Gallery\\thumbs", true, "Web/Gallery/thumbs"},
      {"D:\\", true, ""},
      {"\\\\server\\share\\pics", true, "//server/share/pics"},
      {"/home/me/site/images", true, "/home/me/site/images"},
      {"C:\\Web\\Gallery\\thumbs", false, "C:\\Web\\Gallery\\thumbs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    // The old text tells an edit that was set to empty, as for D:\, from one that was not touched.
    edit.setText(QStringLiteral("old"));
    choosers.folders = {c.chosen};
    EXPECT_TRUE(shell.BrowseForFolder("Title", &edit, c.webPath));
    EXPECT_EQ(edit.text().toStdString(), c.shown);
  }
  // No value stands for a cancelled chooser. The edit must then keep its text, here that of the
  // last case above.
  choosers.folders = {std::nullopt};
  EXPECT_FALSE(shell.BrowseForFolder("Title", &edit, true));
  EXPECT_EQ(edit.text().toStdString(), "C:\\Web\\Gallery\\thumbs");
}

TEST_F(ShellToolsTest, FileChoosersAskWhatEachCallerNeeds) {
  std::string result = "unchanged";
  // One answer for each of the five chooser calls below. The fake records a request for the
  // cancelled call too, so fileSpecs[0] is the cancelled one, [1] the second text file, [2] the
  // config file, [3] the executable and [4] the last chooser.
  choosers.files = {std::nullopt, "/x/list.txt", "/x/config.orv", "/usr/bin/prog", "C:\\a\\b.gif"};
  EXPECT_FALSE(shell.ChooseTextFile(false, &edit, result));
  EXPECT_EQ(result, "unchanged");
  EXPECT_TRUE(shell.ChooseTextFile(false, &edit, result));
  EXPECT_EQ(result, "/x/list.txt");
  EXPECT_EQ(edit.text().toStdString(), "/x/list.txt");
  EXPECT_TRUE(shell.ChooseConfigFile(result, true));
  EXPECT_EQ(result, "/x/config.orv");
  shell.ChooseExecutable(result);
  EXPECT_EQ(result, "/usr/bin/prog");
  shell.ChooseAnyFile(&edit);
  // This chooser writes the web form into the edit: the drive is dropped and the slashes are
  // turned.
  EXPECT_EQ(edit.text().toStdString(), "a/b.gif");

  const auto& s = choosers.fileSpecs;
  ASSERT_EQ(s.size(), 5u);
  // With false as its first argument ChooseTextFile asks for a save dialog; with true it asks for
  // an open one, as a later test checks.
  EXPECT_TRUE(s[1].save && s[1].overwritePrompt);
  EXPECT_EQ(s[1].defaultSuffix, "txt");
  EXPECT_FALSE(s[2].save);
  EXPECT_EQ(s[2].defaultSuffix, "orv");
  EXPECT_EQ(s[3].filter, "");
  EXPECT_FALSE(s[4].save || s[4].overwritePrompt);
}

TEST_F(ShellToolsTest, EditInNotepadOpensTheTextAsTypedAndReportsAFailure) {
  std::string result = "kept";
  desktop.succeed = false;
  desktop.failure = gui::NoTextEditorText();
  // The edit is empty here, so the editor is started on no file. A failed start is still reported,
  // but the call returns true and leaves result alone.
  EXPECT_TRUE(shell.EditInNotepad(&edit, result)) << "an empty editor's start fails nothing";
  EXPECT_EQ(desktop.edited, (std::vector<std::string>{""}));
  EXPECT_EQ(result, "kept");
  // ...but says why nothing opened, and what to install.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, gui::NoTextEditorText());
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  desktop.failure = "Permission denied";
  // Emptied so that the next failure is again message 0.
  messages.shown.clear();

  edit.setText(QStringLiteral("/my files/links list.txt"));
  // With a name in the edit the failure is returned, yet result already holds that name. The
  // message joins the path and the desktop's reason with a colon.
  EXPECT_FALSE(shell.EditInNotepad(&edit, result));
  EXPECT_EQ(result, "/my files/links list.txt");
  EXPECT_EQ(desktop.edited.back(), "/my files/links list.txt");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Error opening file!\n/my files/links list.txt: Permission denied");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);

  desktop.succeed = true;
  EXPECT_TRUE(shell.EditInNotepad(&edit, result));
}

TEST_F(ShellToolsTest, OpenChoosersTakeATypedNameThatDoesNotExistYet) {
  std::string result;
  // No answers are queued, as the test is about the requests that the fake records. With true,
  // both the config and the text chooser ask to open a file.
  shell.ChooseConfigFile(result, true);
  shell.ChooseTextFile(true, &edit, result);
  shell.ChooseAnyFile(&edit);
  shell.ChooseExecutable(result);
  ASSERT_EQ(choosers.fileSpecs.size(), 4u);
  TempDir dir;
  for (const gui::FileDialogSpec& request : choosers.fileSpecs) {
    SCOPED_TRACE(request.filter);
    ASSERT_FALSE(request.save);
    QFileDialog dialog;
    // The recorded request is applied to a real dialog. One that insisted on an existing file
    // would not accept the name typed below, and result() would not be Accepted.
    gui::ConfigureFileDialog(dialog, request);
    dialog.setDirectory(QString::fromStdString(dir.path()));
    dialog.selectFile(QStringLiteral("new-snippet"));
    // QFileDialog makes accept() protected, while QDialog has it public. The cast allows the call,
    // and since accept() is virtual, QFileDialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();  // OK, as the dialog's button does it
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    // The dot belongs to the suffix: "orv" gives new-snippet.orv, and a request without a suffix
    // leaves the name as typed.
    const std::string suffix = request.defaultSuffix.empty() ? "" : "." + request.defaultSuffix;
    EXPECT_EQ(dialog.selectedFiles().first().toStdString(), dir / "new-snippet" + suffix);
  }
}

// The config chooser offers both kinds of settings file; a typed name gets the extension of the
// kind chosen in it.
TEST_F(ShellToolsTest, TheConfigChooserAppendsTheExtensionOfTheKindChosen) {
  std::string result;
  shell.ChooseConfigFile(result, true);
  // Copied once and used for both dialogs, so the kind chosen in one cannot carry over to the
  // other.
  const gui::FileDialogSpec request = choosers.fileSpecs.back();
  TempDir dir;
  // The number says how often Down is pressed in the list of kinds: 0 stays on *.orv, 1 moves to
  // *.conf.
  for (const auto& [down, name] : {std::pair{0, "holiday.orv"}, std::pair{1, "holiday.conf"}}) {
    QFileDialog dialog;
    gui::ConfigureFileDialog(dialog, request);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{QStringLiteral("ORV Config Files (*.orv)"),
                                                 QStringLiteral("ORV Settings Text (*.conf)")}));
    dialog.setDirectory(QString::fromStdString(dir.path()));
    // This is the object name Qt gives the filter list in its own widget dialog. A native dialog
    // has no such child, and the check below would stop the test.
    auto* kinds = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(kinds, nullptr);
    // Keys are used because a combo box emits activated() for a user's choice but not for
    // setCurrentIndex().
    for (int i = 0; i < down; ++i)
      QTest::keyClick(kinds, Qt::Key_Down);
    dialog.selectFile(QStringLiteral("holiday"));
    static_cast<QDialog&>(dialog).accept();
    ASSERT_EQ(dialog.selectedFiles().size(), 1);
    EXPECT_EQ(dialog.selectedFiles().first().toStdString(), dir / name);
  }
}

TEST_F(ShellToolsTest, CheckExistsAndTheFileManager) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "x");
  EXPECT_TRUE(shell.CheckExists(dir.path()));
  EXPECT_TRUE(shell.CheckExists(file));
  // The two checks above add no message, so the missing path's message is the first and sole one.
  EXPECT_FALSE(shell.CheckExists(dir / "missing"));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, dir / "missing" + "\ndoesn't exist!");

  // An empty path must not reach the desktop at all.
  shell.OpenInExplorer("");
  EXPECT_TRUE(desktop.opened.empty());
  shell.OpenInExplorer(dir.path());
  EXPECT_EQ(desktop.opened, (std::vector<std::string>{dir.path()}));
}

// The desktop's text editor stands in for Notepad: it opens any file for editing, and starts on
// the name of a file that does not exist yet, so that it creates it.
TEST(TextEditorLaunchTest, OnlyPlainTextGoesToItsHandlerAndTheEditorStartsOnAnyOtherName) {
  TempDir dir;
  const std::string bin = dir.MakeDir("bin");
  const std::string editor = dir.Write("bin/gedit", "#!/bin/sh\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  const QByteArray oldPath = qgetenv("PATH");
  // PATH now holds one folder, which hides the editors installed on the machine. The old value is
  // kept so that it can be put back for later tests in this process.
  qputenv("PATH", QByteArray::fromStdString(bin));

  const std::string existing = dir.Write("links.txt", "a\r\nb\r\n");
  // A .txt file that exists goes to the desktop's handler, so program and args do not matter for
  // it.
  EXPECT_TRUE(gui::PlanTextEditor(existing).withDefaultHandler);
  // A snippet with a handler of its own (a browser for .htm) is edited, not shown.
  const std::string snippet = dir.Write("head.htm", "<meta>\r\n");
  const gui::TextEditorLaunch html = gui::PlanTextEditor(snippet);
  EXPECT_FALSE(html.withDefaultHandler);
  EXPECT_EQ(html.program, editor);
  EXPECT_EQ(html.args, std::vector<std::string>{snippet});
  // The same extension without a file behind it goes to the editor, with the new name as its
  // argument.
  const gui::TextEditorLaunch missing = gui::PlanTextEditor(dir / "new links.txt");
  EXPECT_FALSE(missing.withDefaultHandler);
  EXPECT_EQ(missing.program, editor);
  EXPECT_EQ(missing.args, std::vector<std::string>{dir / "new links.txt"});
  // An empty name starts the editor with no argument, rather than with an empty one.
  const gui::TextEditorLaunch none = gui::PlanTextEditor("");
  EXPECT_EQ(none.program, editor);
  EXPECT_TRUE(none.args.empty());

  // A terminal editor named in $EDITOR would run unseen: it does not count.
  std::filesystem::rename(editor, bin + "/vi");
  const QByteArray oldEditor = qgetenv("EDITOR");
  // vi is now both on PATH and named in EDITOR, and still the plan comes back without a program.
  qputenv("EDITOR", "vi");
  EXPECT_TRUE(gui::PlanTextEditor(dir / "new links.txt").program.empty());
  EXPECT_FALSE(gui::PlanTextEditor(dir / "new links.txt").withDefaultHandler);
  EXPECT_TRUE(gui::PlanTextEditor(snippet).withDefaultHandler) << "no editor: its own handler";
  // With no editor at all, the reason says what to install.
  const Status none2 = gui::QtDesktop().OpenInTextEditor(dir / "new links.txt");
  ASSERT_FALSE(none2);
  EXPECT_EQ(none2.reason(), gui::NoTextEditorText());
  qputenv("PATH", oldPath);
  // qgetenv() gives an empty array for a variable that is not set. Putting that back would leave
  // EDITOR set but empty, so it is unset instead.
  if (oldEditor.isEmpty()) {
    qunsetenv("EDITOR");
  } else {
    qputenv("EDITOR", oldEditor);
  }
}

// A message box or chooser asked for by a tool dialog stands over that dialog, not behind it
// over the main window.
TEST(OwnerWindowTest, IsTheModalDialogRunningElseTheOwner) {
  QWidget main;
  EXPECT_EQ(gui::OwnerWindow(&main), &main);
  QDialog tool(&main);
  // setModal() with show() makes the dialog modal without exec(), which would block the test in
  // its own event loop.
  tool.setModal(true);
  tool.show();
  EXPECT_EQ(gui::OwnerWindow(&main), &tool);
  // Hiding the dialog ends its modality, so the owner passed in is the answer again.
  tool.hide();
  EXPECT_EQ(gui::OwnerWindow(&main), &main);
}

// A program that does not start says why, in the system's words.
TEST(QtDesktopTest, AProgramThatDoesNotStartGivesTheReason) {
  TempDir dir;
  const std::string notAProgram = dir.Write("notes.txt", "text");
  // The two reasons differ by what is at the path: nothing at all, or a file without execute
  // permission. Their wording is the system's English one.
  const std::pair<std::string, const char*> cases[] = {
      {dir / "missing", "No such file or directory"},
      {notAProgram, "Permission denied"},
  };
  gui::QtDesktop desktop;
  for (const auto& [program, reason] : cases) {
    const Status started = desktop.StartProgram(program, {});
    ASSERT_FALSE(started) << program;
    EXPECT_EQ(started.reason(), reason) << program;
  }
}

TEST(ChooserStartTest, ChoosersOpenWhereThePathPointsOrAsCloseToItAsExists) {
  TempDir dir;
  const std::string folder = dir.MakeDir("site/images");
  const std::string file = dir.Write("site/links.txt", "a\r\nb\r\n");
  // A path is taken relative to base and then shortened until something exists. site/not/there/yet
  // loses three parts and ends at site; ../images/x.gif from site/images names a missing file in
  // that folder, so the folder is the start. An existing file is its own start, a trailing slash
  // is kept, and an empty path stays empty even with a base.
  const struct {
    std::string path, base, start;
  } cases[] = {
      {folder, "", folder},
      {folder + "/", "", folder + "/"},
      {file, "", file},
      {dir / "site/new links.txt", "", dir / "site"},
      {dir / "site/not/there/yet", "", dir / "site"},
      {"images", dir / "site", folder},
      {"../images/x.gif", folder, folder},
      {"", dir / "site", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(gui::ChooserStart(c.path, c.base), c.start) << c.path << " from " << c.base;
}

}  // namespace
}  // namespace orv::test
