/*
 * Drives the batch rename dialog through its own widgets, with fakes standing in for the message
 * box, the folder chooser and the desktop, and checks both what the widgets show and which files
 * end up on disk. The fixture gives every test a temporary folder of three small files and an open
 * dialog; a typical test chooses the folder, selects rows, sets options and presses the rename
 * button. The renaming happens on a worker thread, so results are looked at after events have been
 * handled until IsRunning() turns false. Tests that must act in the middle of a run hook the
 * progress bar's valueChanged signal or the showing of a message. Widgets are looked up by object
 * names that are numbers.
 */
#include "gui/tools/BatchRenameDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "gui/support/EventsUntil.h"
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

// Reads the rows from top to bottom, so the result is in list order no matter in which order the
// rows were selected.
QStringList SelectedRows(QListWidget* box) {
  QStringList rows;
  for (int i = 0; i < box->count(); ++i) {
    if (box->item(i)->isSelected())
      rows << box->item(i)->text();
  }
  return rows;
}

QStringList Strings(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts)
    list << QString::fromUtf8(t);
  return list;
}

// Lets a test act while a message box is "open", as a person could.
class HookedMessages : public RecordingMessages {
 public:
  MessageAnswer Show(const Message& message) override {
    // The worker's boxes too are shown on the user-interface thread.
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread()) << message.text;
    // The answer is settled before the hook runs, so nothing a hook does can change the reply to
    // this same message.
    const MessageAnswer answer = RecordingMessages::Show(message);
    // The hook is optional, and calling an empty std::function would throw.
    if (onShow)
      onShow(message);
    return answer;
  }
  std::function<void(const Message&)> onShow;
};

class BatchRenameDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.MakeDir("pics");
    // Each file holds its own name as content, which lets a test tell after a rename which file it
    // was. They are written out of alphabetical order, so a sorted list cannot come from creation
    // order alone.
    for (const char* name : {"c.jpg", "a.jpg", "b.png"})
      dir.Write(std::string("pics/") + name, name);
    Open();
  }
  void Open() {
    // On a second call the new dialog is built before the old one is destroyed, and widget
    // pointers taken from the old one are invalid afterwards. Both dialogs get the same journals
    // directory.
    dialog = std::make_unique<gui::BatchRenameDialog>(messages, desktop, choosers, journals.path());
    // With no pause the runs stay short; the test that destroys the dialog during a run sets a
    // longer one.
    dialog->SetRunPause(std::chrono::milliseconds(0));
    dialog->show();
    QApplication::processEvents();
  }
  template <typename W>
  W* Find(const char* id) {
    // Gives null when the name is unknown or the widget has another type. The check below notes
    // the failure but does not stop the test.
    W* w = dialog->findChild<W*>(QString::fromUtf8(id));
    EXPECT_NE(w, nullptr) << id;
    return w;
  }
  QPushButton* Button(const char* id) { return Find<QPushButton>(id); }
  QLineEdit* Edit(const char* id) { return Find<QLineEdit>(id); }
  QListWidget* List() { return Find<QListWidget>("1103"); }
  void Choose(const std::string& path) {
    // The answer has to be queued first, because click() runs the handler before it returns.
    choosers.folders.push_back(path);
    Button("1065")->click();
  }
  void Select(std::initializer_list<int> rows) {
    // Adds to the selection and leaves rows already selected as they are. The numbers are
    // positions in the list as it stands now, so a move or a sort changes what they mean.
    for (int row : rows)
      List()->item(row)->setSelected(true);
  }
  // Presses "Rename", answers the confirmation with Yes and waits for the run's worker to end.
  void RunToTheEnd() {
    Button("1")->click();
    // Events must be handled while waiting, since the worker's messages and progress are shown on
    // this thread. A command that was refused has no run, so the wait then ends at once.
    test::HandleEventsUntil([&] { return !dialog->IsRunning(); });
  }
  std::vector<std::string> Files(const std::string& path) {
    // Tests compare the result with names in alphabetical order and so rely on the order of the
    // listing.
    const auto listing = ListDirectory(path);
    std::vector<std::string> names;
    for (const DirectoryEntry& e : listing.value())
      names.push_back(e.name);
    return names;
  }

  TempDir journals;
  TempDir dir;
  std::string folder;
  HookedMessages messages;
  FakeDesktop desktop;
  FakeChoosers choosers;
  // Declared last and so destroyed first: the directories and fakes handed to it outlive it, even
  // when a test ends early.
  std::unique_ptr<gui::BatchRenameDialog> dialog;
};

TEST_F(BatchRenameDialogTest, OpensEmptyWithTheDefaultOptions) {
  EXPECT_EQ(dialog->objectName(), QStringLiteral("134"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Batch Rename"));
  // This button is enabled only while a run is going on; the Escape test checks the other half.
  EXPECT_FALSE(Button("2")->isEnabled());
  EXPECT_TRUE(Button("1")->isEnabled());
  EXPECT_TRUE(Button("1")->isDefault());
  EXPECT_TRUE(Button("1072")->isEnabled());
  for (const char* id : {"1107", "1110", "1068"})
    EXPECT_TRUE(Find<QRadioButton>(id)->isChecked());
  for (const char* id : {"1106", "1109", "1069", "1070"}) {
    EXPECT_FALSE(Find<QRadioButton>(id)->isChecked());
  }
  for (const char* id : {"1064", "1066", "1067", "1073", "1074"})
    EXPECT_TRUE(Edit(id)->text().isEmpty());
  EXPECT_TRUE(Edit("1064")->isReadOnly());
  EXPECT_EQ(List()->count(), 0);
  EXPECT_EQ(List()->selectionMode(), QAbstractItemView::ExtendedSelection);

  // The new-name edit follows the name option and keeps its text.
  Edit("1066")->setText(QStringLiteral("trip"));
  Find<QRadioButton>("1106")->click();
  EXPECT_FALSE(Edit("1066")->isEnabled());
  Find<QRadioButton>("1107")->click();
  EXPECT_TRUE(Edit("1066")->isEnabled());
  EXPECT_EQ(Edit("1066")->text(), QStringLiteral("trip"));

  // "Starting #:" takes digits only.
  QTest::keyClicks(Edit("1067"), QStringLiteral("1a2"));
  // The keys arrive one at a time, as from a person typing: "1" is taken, "a" is dropped and "2"
  // is added.
  EXPECT_EQ(Edit("1067")->text(), QStringLiteral("12"));
}

TEST_F(BatchRenameDialogTest, ChoosingADirectoryListsItsFilesAndResortSortsThem) {
  // No value stands for a cancelled chooser: it was shown, as its title proves, but the list stays
  // empty.
  choosers.folders.push_back(std::nullopt);
  Button("1065")->click();
  EXPECT_EQ(choosers.folderTitles,
            std::vector<std::string>{"Select Folder Containing File to Rename"});
  EXPECT_EQ(List()->count(), 0);

  // a.jpg grows to 18 bytes while the other two hold 5 each, so an order by size differs from the
  // order by name.
  dir.Write("pics/a.jpg", "a much longer file");
  Choose(folder);
  EXPECT_EQ(Edit("1064")->text(), QString::fromStdString(folder));
  EXPECT_EQ(Rows(List()), Strings({"a.jpg", "b.png", "c.jpg"}));

  Find<QRadioButton>("1070")->click();
  EXPECT_EQ(Rows(List()), Strings({"a.jpg", "b.png", "c.jpg"}));  // a key sorts nothing by itself
  Select({0, 1});
  Button("1114")->click();
  // b.png and c.jpg tie at 5 bytes and stay in name order, and the 18-byte a.jpg comes last.
  // Sorting also drops the selection made just before.
  EXPECT_EQ(Rows(List()), Strings({"b.png", "c.jpg", "a.jpg"}));
  EXPECT_TRUE(SelectedRows(List()).isEmpty());
  EXPECT_TRUE(messages.shown.empty());

  // A folder without files empties the directory field and the list.
  dir.MakeDir("empty/sub");
  // The folder is not quite empty: it holds a subdirectory, which does not count as a file.
  Choose(dir / "empty");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"No files found!"});
  EXPECT_TRUE(Edit("1064")->text().isEmpty());
  EXPECT_EQ(List()->count(), 0);
}

TEST_F(BatchRenameDialogTest, MoveAndSelectionButtonsWorkOnTheListAsShown) {
  // With nothing selected a move button only shows a message.
  Button("1108")->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"No file selected!"});

  Choose(folder);
  // Rows 0 and 2 are a.jpg and c.jpg. Moving them to the bottom puts both below b.png, in their
  // old relative order and still selected.
  Select({0, 2});
  Button("1111")->click();  // bot
  EXPECT_EQ(Rows(List()), Strings({"b.png", "a.jpg", "c.jpg"}));
  EXPECT_EQ(SelectedRows(List()), Strings({"a.jpg", "c.jpg"}));
  Button("1104")->click();  // up
  // The selected pair moves up one row as a block, from rows 1 and 2 to 0 and 1, and b.png drops
  // to the end.
  EXPECT_EQ(Rows(List()), Strings({"a.jpg", "c.jpg", "b.png"}));
  // The dialog keeps a list of its own besides the widget, and the two must agree on the selection
  // after each move.
  EXPECT_EQ(dialog->list().SelectedIndices(), (std::vector<size_t>{0, 1}));

  Button("1113")->click();
  EXPECT_TRUE(SelectedRows(List()).isEmpty());
  Button("1112")->click();
  EXPECT_EQ(SelectedRows(List()).size(), 3);
  EXPECT_EQ(dialog->list().SelectedIndices().size(), 3u);
}

TEST_F(BatchRenameDialogTest, TheRenameCommandChecksInOrderAndRenamesNothingOnAnyFailure) {
  // Nothing is chosen yet, so the very first check fails. A failed check ends the command, which
  // is why each press adds a single message.
  Button("1")->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "You must select a directory containing the files to be renamed.");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  EXPECT_EQ(dialog->focusWidget(), Edit("1064"));

  // A directory field holding text over an empty list.
  Edit("1064")->setText(QString::fromStdString(folder));
  // setText() works on a read-only edit too, so the directory check passes while the list is still
  // empty.
  Button("1")->click();
  EXPECT_EQ(messages.shown.back().text, "No files in list!");
  EXPECT_EQ(messages.shown.back().caption, "ORV");

  Choose(folder);
  Button("1")->click();
  EXPECT_EQ(messages.shown.back().text, "No files selected to rename!");
  EXPECT_EQ(messages.shown.back().icon, MessageIcon::None);

  Select({2, 0});
  Button("1")->click();
  EXPECT_EQ(messages.shown.back().text, "You specify a new file name.");
  EXPECT_EQ(messages.shown.back().icon, MessageIcon::Error);
  EXPECT_EQ(dialog->focusWidget(), Edit("1066"));

  // The refusal before left the focus in the name edit. Moving it away makes the focus check below
  // prove that this refusal sets it again.
  Button("1108")->setFocus();
  Edit("1066")->setText(QStringLiteral("../trip"));
  Button("1")->click();
  // A slash would turn the new name into a path and could carry the file out of its folder.
  EXPECT_EQ(messages.shown.back().text, "The new file name can't contain \"/\".");
  EXPECT_EQ(messages.shown.back().caption, "Error");
  EXPECT_EQ(dialog->focusWidget(), Edit("1066"));

  // With the file names kept an empty new name is fine; No to the question renames nothing.
  Edit("1066")->clear();
  Find<QRadioButton>("1106")->click();
  // The question names the folder without this trailing slash.
  Edit("1064")->setText(QString::fromStdString(folder + "/"));
  messages.answers.push_back(MessageAnswer::No);
  Button("1")->click();
  // The reference stays good because No ends the command and no further message is recorded.
  const Message& question = messages.shown.back();
  EXPECT_EQ(question.text,
            "Do you really want to continue with renaming the selected files in\n" + folder + "?");
  EXPECT_EQ(question.caption, "Question");
  EXPECT_EQ(question.icon, MessageIcon::Question);
  EXPECT_EQ(question.buttons, MessageButtons::YesNo);
  EXPECT_FALSE(dialog->IsRunning());
  // Five refusals and the question. A check that failed to stop the command would add more.
  EXPECT_EQ(messages.shown.size(), 6u);
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"a.jpg", "b.png", "c.jpg"}));
  // Answering No keeps the selection, so the command can be pressed again as it is.
  EXPECT_EQ(SelectedRows(List()), Strings({"a.jpg", "c.jpg"}));
}

TEST_F(BatchRenameDialogTest, ARunRenamesTheSelectedFilesInListOrderAndRefreshesTheList) {
  Choose(folder);
  // Rows 1 and 2 are b.png and c.jpg; moved to the top they are numbered before a.jpg, which is
  // not selected and keeps its name.
  Select({1, 2});
  Button("1108")->click();  // top: b.png, c.jpg, a.jpg
  Edit("1066")->setText(QStringLiteral("trip"));
  // Two files starting at 9 get 9 and 10. The larger number has two digits, so the smaller is
  // padded to 09, and each file keeps its extension.
  Edit("1067")->setText(QStringLiteral("9"));
  RunToTheEnd();

  // The question before the run showed what it would do.
  const Message& question = messages.shown.front();
  EXPECT_EQ(question.text.substr(0, 20), "Do you really want t");
  EXPECT_EQ(question.details, "b.png \u2192 trip09.png\nc.jpg \u2192 trip10.jpg");
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"a.jpg", "trip09.png", "trip10.jpg"}));
  // The content shows that this is the former c.jpg, so the numbers followed the list order.
  EXPECT_EQ(TempDir::Read(folder + "/trip10.jpg"), "c.jpg");
  EXPECT_EQ(messages.Texts().back(), "Rename Complete!");
  EXPECT_EQ(messages.shown.back().caption, "ORV");
  // The folder is read again after the run, so the new names appear in name order and nothing is
  // selected.
  EXPECT_EQ(Rows(List()), Strings({"a.jpg", "trip09.png", "trip10.jpg"}));
  EXPECT_TRUE(SelectedRows(List()).isEmpty());
  EXPECT_TRUE(Edit("1073")->text().isEmpty());
  EXPECT_TRUE(Edit("1074")->text().isEmpty());
  EXPECT_TRUE(Button("1")->isEnabled());
  EXPECT_TRUE(Button("1072")->isEnabled());
  EXPECT_FALSE(Button("2")->isEnabled());
  const auto* progress = dialog->findChild<QProgressBar*>();
  // The progress counts the selected files, two here, not the three in the list.
  EXPECT_EQ(progress->value(), 2);
  EXPECT_EQ(progress->maximum(), 2);
  EXPECT_TRUE(progress->isTextVisible());

  // Choosing a directory again clears the last run's count.
  Choose(folder);
  // The count of a finished run stays visible until a directory is chosen.
  EXPECT_FALSE(progress->isTextVisible());
  EXPECT_EQ(progress->value(), 0);
}

TEST_F(BatchRenameDialogTest, ReadOnlyFieldsLookReadOnlyAndTheProgressHasALabel) {
  for (const char* id : {"1064", "1073", "1074"}) {
    QLineEdit* field = Edit(id);
    EXPECT_TRUE(field->isReadOnly()) << id;
    // The fields take the window's own background colour, so they do not look like something to
    // type into.
    EXPECT_EQ(field->palette().color(QPalette::Base), field->palette().color(QPalette::Window))
        << id;
  }
  const auto* progress = dialog->findChild<QProgressBar*>();
  bool labelled = false;
  // Only a label tied to the bar as its buddy and holding text counts.
  for (const QLabel* label : dialog->findChildren<QLabel*>())
    labelled = labelled || (label->buddy() == progress && !label->text().isEmpty());
  EXPECT_TRUE(labelled);
}

TEST_F(BatchRenameDialogTest, AFailedRenameKeepsTheListAndShowsTheFailedPair) {
  Choose(folder);
  // Written after the folder was listed, so the list holds three rows and not this file. They get
  // the numbers 1 to 3: a.jpg becomes trip1.jpg, then b.png meets the name already taken.
  dir.Write("pics/trip2.png", "in the way");
  Button("1112")->click();
  Edit("1066")->setText(QStringLiteral("trip"));
  RunToTheEnd();

  const std::string oldPath = folder + "/b.png";
  const std::string newPath = folder + "/trip2.png";
  EXPECT_EQ(messages.shown.back().text.substr(0, 16), "Couldn't rename ");
  EXPECT_NE(messages.shown.back().text.find(oldPath + " to " + newPath + "."), std::string::npos);
  EXPECT_EQ(messages.shown.back().icon, MessageIcon::Error);
  // The file in the way is not overwritten, and the run stops there, so c.jpg is not tried.
  EXPECT_EQ(TempDir::Read(newPath), "in the way");
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"b.png", "c.jpg", "trip1.jpg", "trip2.png"}));
  // The list shows the folder as the failed run left it: a.jpg is gone, trip1.jpg is there.
  EXPECT_EQ(Rows(List()), Strings({"b.png", "c.jpg", "trip1.jpg", "trip2.png"}));
  // After a failure both fields keep the pair that failed; a completed run leaves them empty.
  EXPECT_EQ(Edit("1073")->text(), QString::fromStdString(oldPath));
  EXPECT_EQ(Edit("1074")->text(), QString::fromStdString(newPath));
  EXPECT_TRUE(Button("1")->isEnabled());
  EXPECT_TRUE(Button("1072")->isEnabled());
  EXPECT_FALSE(Button("2")->isEnabled());
}

TEST_F(BatchRenameDialogTest, EscapeStopsARunAfterTheCurrentFileAndClosesOnlyOutsideARun) {
  Choose(folder);
  Button("1112")->click();
  Edit("1066")->setText(QStringLiteral("trip"));
  bool sawRunningState = false;
  // The worker waits while the progress is shown, so the stop lands before its next file.
  QObject::connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, [&](int done) {
    // The signal comes for other values too, so the hook acts just once, after the first file.
    if (done != 1)
      return;
    // Read here because the buttons have changed back by the time the run has ended.
    sawRunningState =
        !Button("1")->isEnabled() && !Button("1072")->isEnabled() && Button("2")->isEnabled();
    Button("1072")->click();  // disabled: does nothing
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    // During a run closing the window does not hide it, which the visibility check after the run
    // confirms.
    dialog->close();
  });
  RunToTheEnd();

  EXPECT_TRUE(sawRunningState);
  EXPECT_TRUE(dialog->isVisible());
  // One file was renamed before the stop and the other two keep their names; nothing is taken
  // back.
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"b.png", "c.jpg", "trip1.jpg"}));
  EXPECT_EQ(Rows(List()), Strings({"b.png", "c.jpg", "trip1.jpg"}));
  // A stopped run ends with the same message as a full one.
  EXPECT_EQ(messages.Texts().back(), "Rename Complete!");

  // Outside a run Escape, the close box and "Close" close the dialog.
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  EXPECT_FALSE(dialog->isVisible());
  // Closing only hides the dialog, which the fixture still owns, so it can be shown again for the
  // next way of closing.
  dialog->show();
  EXPECT_TRUE(dialog->close());
  EXPECT_FALSE(dialog->isVisible());
  dialog->show();
  Button("1072")->click();
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(BatchRenameDialogTest, CloseDuringTheLastMessageWaitsForTheWorkerToEnd) {
  Choose(folder);
  Button("1112")->click();
  Edit("1066")->setText(QStringLiteral("trip"));
  bool closeEnabled = false;
  // The hook runs while the message is being shown, so the worker has not ended yet at that point.
  messages.onShow = [&](const Message& message) {
    if (message.text != "Rename Complete!")
      return;
    // The button is already enabled while the last message is up, although IsRunning() is still
    // true.
    closeEnabled = Button("1072")->isEnabled();
    Button("1072")->click();
    EXPECT_TRUE(dialog->isVisible());  // its worker is still waiting for this message
  };
  RunToTheEnd();
  EXPECT_TRUE(closeEnabled);
  // The click made during the message is not lost: it takes effect once the worker has ended.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(BatchRenameDialogTest, ARescanFindingNoFileKeepsTheListAndStillCompletes) {
  Choose(folder);
  Select({0});
  Edit("1066")->setText(QStringLiteral("trip"));
  const std::string away = dir.MakeDir("away");
  QObject::connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, [&](int done) {
    if (done != 1)
      return;
    // Moves every file away right after the single rename and before the folder is read again.
    // Files() returns a finished copy, so moving files inside the loop is harmless.
    for (const std::string& name : Files(folder)) {
      std::filesystem::rename(folder + "/" + name, away + "/" + name);
    }
  });
  RunToTheEnd();
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::string>{"Do you really want to continue with renaming the selected "
                                      "files in\n" +
                                          folder + "?",
                                      "No files found!", "Rename Complete!"}));
  // The list keeps the names from before the run, even a.jpg, because the rescan found nothing to
  // replace them with.
  EXPECT_EQ(Rows(List()), Strings({"a.jpg", "b.png", "c.jpg"}));
  EXPECT_EQ(Files(away), (std::vector<std::string>{"b.png", "c.jpg", "trip1.jpg"}));
}

TEST_F(BatchRenameDialogTest, ARunKeepsItsDirectoryWhenAnotherIsChosenMeanwhile) {
  const std::string other = dir.MakeDir("other");
  dir.Write("other/x.txt", "x");
  Choose(folder);
  Button("1112")->click();
  Edit("1066")->setText(QStringLiteral("trip"));
  QObject::connect(dialog->findChild<QProgressBar*>(), &QProgressBar::valueChanged, [&](int done) {
    // Chooses another directory from inside the run, between the first and the second file.
    if (done == 1)
      Choose(other);
  });
  RunToTheEnd();

  // All three files are renamed in the first folder: the run goes by the directory it started
  // with, not by what the field shows now.
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"trip1.jpg", "trip2.png", "trip3.jpg"}));
  EXPECT_EQ(Files(other), std::vector<std::string>{"x.txt"});
  // The end of the run does not bring the first folder back into the list.
  EXPECT_EQ(Rows(List()), Strings({"x.txt"}));
}

TEST_F(BatchRenameDialogTest, AClashFoundBeforeTheRunIsAskedAboutAndNoStartsNothing) {
  Choose(folder);
  dir.Write("pics/trip2.png", "in the way");
  dir.Write("pics/trip3.jpg", "in the way too");
  Button("1112")->click();
  Edit("1066")->setText(QStringLiteral("trip"));
  // Yes goes to the usual question, No to the one about the clash that follows it.
  messages.answers = {MessageAnswer::Yes, MessageAnswer::No};
  Button("1")->click();
  const Message& question = messages.shown.back();
  // a.jpg to trip1.jpg is free, while trip2.png and trip3.jpg are taken. That makes two clashes,
  // the first of them met after one file has been renamed.
  EXPECT_EQ(question.text, "2 of the new names already exist. The run would stop at " + folder +
                               "/trip2.png (the first of them) after renaming 1 file. Rename "
                               "that file anyway?");
  EXPECT_EQ(question.caption, "Question");
  EXPECT_EQ(question.icon, MessageIcon::Question);
  EXPECT_EQ(question.buttons, MessageButtons::YesNo);
  // No is preset, so pressing Enter without reading does not start a run that is bound to stop.
  EXPECT_TRUE(question.defaultNo);
  EXPECT_FALSE(dialog->IsRunning());
  EXPECT_EQ(Files(folder),
            (std::vector<std::string>{"a.jpg", "b.png", "c.jpg", "trip2.png", "trip3.jpg"}));

  // Yes runs as before: up to the first clash.
  RunToTheEnd();
  // The queued answers are used up, so both questions now get Yes. The selection survived the No,
  // or there would be nothing to rename.
  EXPECT_EQ(messages.shown.back().icon, MessageIcon::Error);
  EXPECT_EQ(Files(folder),
            (std::vector<std::string>{"b.png", "c.jpg", "trip1.jpg", "trip2.png", "trip3.jpg"}));
}

TEST_F(BatchRenameDialogTest, UndoLastRunAsksAndRestoresTheLastRunOfThisFolder) {
  QPushButton* undo = Button("1125");
  EXPECT_EQ(undo->text(), QStringLiteral("Undo Last Run"));
  EXPECT_FALSE(undo->isEnabled());
  Choose(folder);
  EXPECT_FALSE(undo->isEnabled());  // no run here yet
  Button("1112")->click();
  Edit("1066")->setText(QStringLiteral("trip"));
  RunToTheEnd();
  EXPECT_TRUE(undo->isEnabled());

  // A dialog opened later finds the run again; No keeps everything as it is.
  Open();
  // The earlier pointer belonged to the dialog that Open() has just replaced.
  undo = Button("1125");
  Choose(folder);
  ASSERT_TRUE(undo->isEnabled());
  messages.answers = {MessageAnswer::No};
  undo->click();
  const Message question = messages.shown.back();
  EXPECT_EQ(question.text, "Do you really want to undo the last run in\n" + folder +
                               "?\nThe 3 files it renamed get their old names back.");
  EXPECT_EQ(question.caption, "Question");
  EXPECT_TRUE(question.defaultNo);
  EXPECT_EQ(Files(folder), (std::vector<std::string>{"trip1.jpg", "trip2.png", "trip3.jpg"}));

  // Takes the old name of trip3.jpg, so this one file cannot be restored while the other two can.
  dir.Write("pics/c.jpg", "a new c");
  undo->click();
  // The files are renamed back on the worker, as a run renames them: the window is not held
  // up meanwhile, and nothing that would start another job can be pressed.
  EXPECT_TRUE(dialog->IsRunning());
  EXPECT_FALSE(Button("1")->isEnabled());
  EXPECT_FALSE(undo->isEnabled());
  test::HandleEventsUntil([&] { return !dialog->IsRunning(); });
  EXPECT_TRUE(Button("1")->isEnabled());
  const Message& report = messages.shown.back();
  EXPECT_EQ(report.text, "Restored the old names of 2 files in\n" + folder +
                             ".\n\nSkipped 1 file:\ntrip3.jpg (its old name is taken)");
  EXPECT_EQ(report.caption, "ORV");
  EXPECT_EQ(report.icon, MessageIcon::Warning);
  EXPECT_EQ(TempDir::Read(folder + "/a.jpg"), "a.jpg");
  EXPECT_EQ(TempDir::Read(folder + "/b.png"), "b.png");
  // The new file is left as it was; the renamed one keeps the name trip3.jpg instead of replacing
  // it.
  EXPECT_EQ(TempDir::Read(folder + "/c.jpg"), "a new c");
  EXPECT_EQ(Rows(List()), Strings({"a.jpg", "b.png", "c.jpg", "trip3.jpg"}));
  // A run is undone once.
  EXPECT_FALSE(undo->isEnabled());
  // The progress of the run taken back is gone.
  const QProgressBar* progress = dialog->findChild<QProgressBar*>();
  EXPECT_EQ(progress->value(), 0);
  EXPECT_FALSE(progress->isTextVisible());
  EXPECT_TRUE(Edit("1073")->text().isEmpty());
  EXPECT_TRUE(Edit("1074")->text().isEmpty());
}

TEST_F(BatchRenameDialogTest, TheExplorerButtonOpensTheChosenDirectoryOnly) {
  // With no directory chosen the button does nothing.
  Button("1124")->click();
  EXPECT_TRUE(desktop.opened.empty());
  Choose(folder);
  Button("1124")->click();
  EXPECT_EQ(desktop.opened, std::vector<std::string>{folder});
}

TEST_F(BatchRenameDialogTest, DestroyingTheDialogDuringARunWaitsForTheWorker) {
  for (int i = 0; i < 20; ++i)
    dir.Write("pics/f" + std::to_string(i), "f");
  // The pause and the 20 extra files keep the run going long enough for the dialog to be destroyed
  // in the middle of it.
  dialog->SetRunPause(std::chrono::milliseconds(5));
  Choose(folder);
  Button("1112")->click();
  // Keeping the file names lets the command pass with an empty new name.
  Find<QRadioButton>("1106")->click();
  Button("1")->click();
  ASSERT_TRUE(dialog->IsRunning());
  // The destructor has to wait for the worker; otherwise files could still be changing their names
  // while they are counted below.
  dialog.reset();
  // Every file is either renamed or not; none is lost.
  EXPECT_EQ(Files(folder).size(), 23u);
}

}  // namespace
}  // namespace orv
