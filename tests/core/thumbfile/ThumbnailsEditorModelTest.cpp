/*
 * Drives the thumbnails editor model without a user interface: scripted choosers answer the file
 * and folder prompts, and a recorder logs the messages and supplies the answers to questions. The
 * model moves entries between a directory list, filled from a folder, and a thumbnails list, which
 * is what gets saved. One description box serves all thumbnails entries, and its text reaches an
 * entry only through certain commands, so the order of selecting, typing and acting decides where
 * it ends up. Files are real ones in a temporary directory, which lets saved bytes be compared.
 */
#include "core/thumbfile/ThumbnailsEditorModel.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "core/thumbfile/ThumbnailsFile.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using Names = std::vector<std::string>;
using test::FakeDesktop;
using test::RecordingMessages;
using test::TempDir;

// Replaces the file and folder dialogs. Answers are queued beforehand and used front to back; an
// empty optional means that the user cancelled, and so does an exhausted queue. The arguments of
// the calls are logged for tests that check which prompt appeared.
class ScriptedChoosers : public EditorChoosers {
 public:
  std::optional<std::string> ChooseTextFile(bool open) override {
    // Logged before an answer is taken, so cancelled prompts are recorded too. Opening a file
    // passes true, New passes false.
    fileModes.push_back(open);
    return Next(files);
  }
  std::optional<std::string> BrowseForFolder(const std::string& title) override {
    folderTitles.push_back(title);
    return Next(folders);
  }
  // Two queues, because New asks for a file and for a folder and takes one answer from each.
  std::deque<std::optional<std::string>> files, folders;
  std::vector<bool> fileModes;
  Names folderTitles;

 private:
  // Works on the caller's queue, so an answer is used up once given. The front has to be copied
  // out before the pop, which destroys it.
  static std::optional<std::string> Next(std::deque<std::optional<std::string>>& q) {
    if (q.empty())
      return std::nullopt;
    auto v = q.front();
    q.pop_front();
    return v;
  }
};

// Keeps order and duplicates, so one comparison checks both the content and the sequence of a
// list.
Names NamesOf(const ImageEntries& entries) {
  Names names;
  for (const ImageEntry& e : entries)
    names.push_back(e.fileName);
  return names;
}
Names DescriptionsOf(const ImageEntries& entries) {
  Names texts;
  for (const ImageEntry& e : entries)
    texts.push_back(e.description);
  return texts;
}

// Builds a thumbnails file: signature, directory, then a name line and a description line per
// entry, each ended by CR LF. It serves both as input for loading and as the exact bytes expected
// from a save, so a change here affects both directions.
std::string ThumbsFile(const std::string& directory,
                       const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string text = std::string(kThumbnailsSignature) + "\r\n" + directory + "\r\n";
  for (const auto& [name, description] : entries)
    text += name + "\r\n" + description + "\r\n";
  return text;
}

// GoogleTest builds a new fixture for each test, but Start can run several times within one, and
// then sets up the same model again through New.
class EditorModelTest : public ::testing::Test {
 protected:
  // A folder of the given files (and a subdirectory that never shows).
  std::string MakeFolder(const Names& files, const std::string& name = "thumbs") {
    const std::string folder = dir.MakeDir(name);
    // A directory named like an image: a listing that looked at the extension alone would take it
    // for a file.
    dir.MakeDir(name + "/sub.jpg");
    for (const std::string& f : files)
      dir.Write(name + "/" + f, "x");
    return folder;
  }
  // A model with the directory list filled from `files` and `inFile` moved over, in order.
  void Start(const Names& files, const Names& inFile) {
    // Assigned, not appended, so answers left over from an earlier Start cannot be picked up by
    // this one.
    choosers.files = {dir / "new.txt"};
    choosers.folders = {MakeFolder(files)};
    model.New();
    for (const std::string& name : inFile) {
      // Fetched again for each name, because a move shortens the directory list and shifts the
      // rows behind it. With a, b and c, once a has moved, b is at row 0. The name must be in the
      // list, or the row would be one past its end.
      const Names all = NamesOf(model.directoryList());
      const int row = static_cast<int>(std::find(all.begin(), all.end(), name) - all.begin());
      model.SetDirectorySelection({row});
      model.MoveToThumbnails();
    }
    // Lets the tests count and index messages from zero, whatever the setup showed.
    messages.shown.clear();
  }

  TempDir dir;
  RecordingMessages messages;
  FakeDesktop desktop;
  ScriptedChoosers choosers;
  // Has to stay the last member: members are built in declaration order, and the model is
  // constructed from the three above.
  ThumbnailsEditorModel model{messages, desktop, choosers};
};

// The selection and the shown entry follow the one that moves. Top from row 2 takes c out of a, b,
// c, d and puts it first, giving c, a, b, d with row 0 selected. Moves past either end, and moves
// with nothing selected, leave the order alone.
TEST_F(EditorModelTest, MoveThumbnailEntry) {
  struct Case {
    MoveKind kind;
    int selected;
    Names order;
    int selectedAfter;
  };
  const Case cases[] = {
      {MoveKind::Top, 2, {"c", "a", "b", "d"}, 0},
      {MoveKind::Up, 2, {"a", "c", "b", "d"}, 1},
      {MoveKind::Down, 1, {"a", "c", "b", "d"}, 2},
      {MoveKind::Bottom, 1, {"a", "c", "d", "b"}, 3},
      {MoveKind::Top, 0, {"a", "b", "c", "d"}, 0},
      {MoveKind::Up, 0, {"a", "b", "c", "d"}, 0},
      {MoveKind::Down, 3, {"a", "b", "c", "d"}, 3},
      {MoveKind::Bottom, 3, {"a", "b", "c", "d"}, 3},
      {MoveKind::Bottom, -1, {"a", "b", "c", "d"}, -1},
  };
  for (const Case& c : cases) {
    // Set up again for each case, as the one before has reordered the list and stored a text.
    Start({"a", "b", "c", "d"}, {"a", "b", "c", "d"});
    // The name is kept because the row changes with the move. With no selection it is empty and
    // matches no entry, so the loop below then expects all descriptions to be empty.
    const std::string moved = c.selected >= 0 ? model.thumbnailsList()[c.selected].fileName : "";
    model.SelectThumbnail(c.selected);
    model.SetDescription("typed");
    model.MoveThumbnailEntry(c.kind);
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " from " << c.selected);
    EXPECT_EQ(NamesOf(model.thumbnailsList()), c.order);
    EXPECT_EQ(model.thumbnailsSelection(), c.selectedAfter);
    EXPECT_EQ(model.shownIndex(), c.selectedAfter);
    // Holds for the case without a selection as well: the text stays in the box although no entry
    // receives it.
    EXPECT_EQ(model.description(), "typed");
    // Even a move that goes nowhere stores the box into the selected entry.
    for (const ImageEntry& e : model.thumbnailsList()) {
      EXPECT_EQ(e.description, e.fileName == moved ? "typed" : "") << e.fileName;
    }
  }
}

TEST_F(EditorModelTest, MovesSelectedDirectoryFilesToTheEndInOrder) {
  Start({"a", "b", "c", "d", "e"}, {"e"});
  model.SelectThumbnail(0);
  model.SetDescription("shown");
  // The directory list is a, b, c, d here, so these rows are d and b. They arrive as b, d: the
  // order in the list counts, not the order of selection.
  model.SetDirectorySelection({3, 1});
  model.MoveToThumbnails();
  EXPECT_EQ(NamesOf(model.thumbnailsList()), (Names{"e", "b", "d"}));
  EXPECT_EQ(NamesOf(model.directoryList()), (Names{"a", "c"}));
  // The old row numbers would no longer fit the shortened directory list. The selection in the
  // thumbnails list stays valid, because new entries are added behind it.
  EXPECT_TRUE(model.directorySelection().empty());
  EXPECT_EQ(model.thumbnailsSelection(), 0);
  EXPECT_EQ(model.shownIndex(), 0);
  EXPECT_EQ(model.description(), "shown");

  // With no rows selected the move does nothing, so the three entries remain.
  model.SetDirectorySelection({});
  model.MoveToThumbnails();
  EXPECT_EQ(model.thumbnailsList().size(), 3u);
}

TEST_F(EditorModelTest, MovingBackCarriesTheStoredDescriptionAndDropsTypedText) {
  Start({"a", "b", "c"}, {"b", "c"});
  model.SelectThumbnail(0);
  model.SetDescription("stored");
  model.SelectThumbnail(1);  // stores "stored" into b
  model.SelectThumbnail(0);
  EXPECT_EQ(model.description(), "stored");
  // Still only in the box when the entry moves. The entry leaves with its stored description, and
  // this text is dropped.
  model.SetDescription("typed since");
  model.MoveToDirectory();
  EXPECT_EQ(NamesOf(model.directoryList()), (Names{"a", "b"}));
  EXPECT_EQ(model.directoryList()[1].description, "stored");
  // The entry left the list, so nothing is shown and the box is emptied. Otherwise its text could
  // end up in c, which has taken over row 0.
  EXPECT_EQ(model.shownIndex(), -1);
  EXPECT_EQ(model.thumbnailsSelection(), -1);
  EXPECT_EQ(model.description(), "");

  // Out of sorted order at the end of the directory list, and back with its description.
  model.SelectThumbnail(0);
  model.MoveToDirectory();
  EXPECT_EQ(NamesOf(model.directoryList()), (Names{"a", "b", "c"}));
  model.SetDirectorySelection({1});
  model.MoveToThumbnails();
  // The description has survived the trip to the directory list and back.
  EXPECT_EQ(model.thumbnailsList(), (ImageEntries{{"b", "", "", "stored"}}));

  model.MoveToDirectory();  // nothing selected
  EXPECT_EQ(model.thumbnailsList().size(), 1u);
}

// The box belongs to the shown entry, which need not be the selected one. Selecting another row
// first stores the box into the entry shown until then, and after that loads the new entry's
// description.
TEST_F(EditorModelTest, RowChangeStoresTypedTextIntoTheShownEntry) {
  Start({"a", "b"}, {"a", "b"});
  model.SetDescription("before any row");  // nothing shown yet: goes nowhere
  model.SelectThumbnail(0);
  EXPECT_EQ(model.description(), "");
  model.SetDescription("for a");
  model.SelectThumbnail(1);
  EXPECT_EQ(DescriptionsOf(model.thumbnailsList()), (Names{"for a", ""}));
  EXPECT_EQ(model.shownIndex(), 1);
  model.SelectThumbnail(-1);  // deselecting commits nothing
  // With the selection gone, b is still the shown entry at index 1. So this text does reach b when
  // row 0 is selected next.
  model.SetDescription("lost");
  EXPECT_EQ(model.shownIndex(), 1);
  model.SelectThumbnail(0);
  EXPECT_EQ(DescriptionsOf(model.thumbnailsList()), (Names{"for a", "lost"}));
  EXPECT_EQ(model.description(), "for a");
}

TEST_F(EditorModelTest, DescriptionIsCutAt1024Characters) {
  model.SetDescription(std::string(1030, 'x'));
  EXPECT_EQ(model.description(), std::string(1024, 'x'));
  // The limit counts characters, not bytes. Each round adds a UTF-8 character of two bytes, so
  // 1025 of them are cut to 1024, which is 2048 bytes, and none is split.
  std::string wide;
  for (int i = 0; i < 1025; ++i)
    wide += "\xC3\xA9";
  model.SetDescription(wide);
  EXPECT_EQ(model.description(), wide.substr(0, 2048));
}

// Before each command a holds "one", c holds "three", and b is blank and shown. Copying to all
// overwrites all three, even with an empty box, which clears them. Copying to blanks changes only
// b. After a No the list is untouched, and the typed text stays in the box without being stored
// into b.
TEST_F(EditorModelTest, CopyCommands) {
  struct Case {
    bool blankOnly;
    MessageAnswer answer;
    std::string box;
    Names after;
    Names texts;
  };
  // Compared character for character, line breaks included, so a change of wording has to be made
  // here and in the model together.
  const std::string all =
      "Copy the current description to all other\nfiles decriptions? This will overwrite "
      "all\nother description!";
  const std::string blank = "Copy the current description to all BLANK\nfiles decriptions?";
  const Case cases[] = {
      {false,
       MessageAnswer::Yes,
       "new",
       {"new", "new", "new"},
       {all, "All descriptions updated. You must still save this file."}},
      {false,
       MessageAnswer::Yes,
       "",
       {"", "", ""},
       {all, "All descriptions updated. You must still save this file."}},
      {false, MessageAnswer::No, "new", {"one", "", "three"}, {all}},
      {true,
       MessageAnswer::Yes,
       "new",
       {"one", "new", "three"},
       {blank, "All BLANK descriptions updated. You must still save this file."}},
      {true, MessageAnswer::No, "new", {"one", "", "three"}, {blank}},
  };
  for (const Case& c : cases) {
    Start({"a", "b", "c"}, {"a", "b", "c"});
    // Each selection stores what was typed before it: choosing row 2 puts "one" into a, and
    // choosing row 1 puts "three" into c. The text typed last has no selection after it, so it is
    // only in the box when the command runs.
    model.SelectThumbnail(0);
    model.SetDescription("one");
    model.SelectThumbnail(2);
    model.SetDescription("three");
    model.SelectThumbnail(1);
    model.SetDescription(c.box);
    messages.answers = {c.answer};
    c.blankOnly ? model.CopyToBlank() : model.CopyToAll();
    EXPECT_EQ(DescriptionsOf(model.thumbnailsList()), c.after) << c.box;
    EXPECT_EQ(messages.Texts(), c.texts);
    EXPECT_EQ(messages.shown[0].caption, "Continue?");
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(model.shownIndex(), 1);
    EXPECT_EQ(model.description(), c.box);
  }
  // With no thumbnails entries both commands return without asking anything.
  Start({"a"}, {});
  model.CopyToAll();
  model.CopyToBlank();
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EditorModelTest, LoadShowsListedFilesLeftAndTheRestSortedRight) {
  // Needs a file system that tells X.jpg from x.jpg, as both have to exist side by side.
  const std::string folder = MakeFolder({"notes.txt", "B.jpg", "a.jpg", "X.jpg", "x.jpg", "c.gif"});
  // Names are matched without regard to case, so "c.GIF" claims c.gif. A file can be claimed only
  // once: "a.jpg" takes it, and the later "A.JPG" finds none left and is reported just like the
  // file that does not exist.
  const std::string file = dir.Write("t.txt", ThumbsFile(folder, {{"c.GIF", "cee"},
                                                                  {"gone.jpg", "g"},
                                                                  {"x.jpg", ""},
                                                                  {"a.jpg", "first"},
                                                                  {"A.JPG", "again"}}));
  choosers.files = {file};
  model.LoadThumbnailsFile(true);
  EXPECT_EQ(choosers.fileModes, std::vector<bool>{true});
  EXPECT_EQ(model.thumbnailsFileName(), file);
  EXPECT_EQ(model.thumbnailsDirectory(), folder);
  // Names keep the file's spelling; the missing and the repeated one are kept as well.
  EXPECT_EQ(NamesOf(model.thumbnailsList()),
            (Names{"c.GIF", "gone.jpg", "x.jpg", "a.jpg", "A.JPG"}));
  EXPECT_EQ(DescriptionsOf(model.thumbnailsList()), (Names{"cee", "g", "", "first", "again"}));
  // "x.jpg" takes "X.jpg", the first of the two in sorted order.
  EXPECT_EQ(NamesOf(model.directoryList()), (Names{"B.jpg", "notes.txt", "x.jpg"}));
  EXPECT_EQ(messages.Texts(),
            (Names{"gone.jpg was listed in the file but doesn't\nseem to be in the directory.",
                   "A.JPG was listed in the file but doesn't\nseem to be in the directory."}));
  EXPECT_EQ(messages.shown[0].caption, "ORV");
  EXPECT_EQ(model.shownIndex(), -1);
  EXPECT_EQ(model.thumbnailsSelection(), -1);
}

TEST_F(EditorModelTest, FileCommands) {
  // Each case runs a script of commands against a fresh model and checks the state it ends in.
  // Edit: a description typed into the first entry.
  enum Step { Open, New, Save, SaveAs, Edit, Close };
  // The first two queues feed the choosers and the third the questions. The messages are the
  // complete log in order, so an extra box fails a case as surely as a missing one.
  struct Case {
    const char* label;
    std::vector<Step> steps;
    std::deque<std::optional<std::string>> files, folders;
    std::deque<MessageAnswer> answers;
    Names messages;
    std::string fileName, directory;
    // Final sizes of the two lists. A Close that succeeds empties both but keeps the file name and
    // directory, hence 0 and 0 beside a named file.
    size_t thumbnails, directory_files;
    bool closed;
  };
  // Three files of which the opened file lists one, so a successful open shows 1 thumbnail and 2
  // directory files.
  const std::string folder = MakeFolder({"a.jpg", "b.jpg", "c.jpg"});
  // Gets a subdirectory and no files, and the model must still say that no files were found.
  const std::string empty = dir.MakeDir("empty");
  dir.MakeDir("empty/only-a-folder");
  const std::string good = dir.Write("good.txt", ThumbsFile(folder, {{"b.jpg", "bee"}}));
  // For the cases that save over the file they opened, so that the one above keeps its content for
  // the others. The second of these cases opens it with "typed" already stored.
  const std::string edited = dir.Write("edited.txt", ThumbsFile(folder, {{"b.jpg", "bee"}}));
  const std::string noFiles = dir.Write("nofiles.txt", ThumbsFile(empty, {{"b.jpg", ""}}));
  const std::string badDir = dir.Write("bad.txt", ThumbsFile(dir / "gone", {{"b.jpg", ""}}));
  // Start of the success message; the cases add the path. The count is 1 because each file they
  // save has one entry.
  const std::string wrote = "A total of 1 thumbnails and descriptions were saved in\n";
  const std::optional<std::string> cancel;
  // The failures leave different states behind. A bad directory line leaves neither name nor
  // directory, while a folder without files keeps the name of the opened file. If the folder
  // prompt of New is cancelled, the file name is gone but the directory of the file opened earlier
  // remains. A cancelled save changes nothing.
  const Case cases[] = {
      {"close unnamed", {Close}, {}, {}, {}, {}, "", "", 0, 0, true},
      // Unchanged since it was opened, saved or started, a file closes without a question.
      {"open, close", {Open, Close}, {good}, {}, {}, {}, good, folder, 0, 0, true},
      {"open, save as, close",
       {Open, SaveAs, Close},
       {good, dir / "as.txt"},
       {},
       {},
       {wrote + (dir / "as.txt")},
       dir / "as.txt",
       folder,
       0,
       0,
       true},
      {"new, close",
       {New, Close},
       {dir / "n.txt"},
       {folder},
       {},
       {},
       dir / "n.txt",
       folder,
       0,
       0,
       true},
      {"open, edit, close no",
       {Open, Edit, Close},
       {good},
       {},
       {MessageAnswer::No},
       {"Do you want to save changes?"},
       good,
       folder,
       0,
       0,
       true},
      {"open, edit, close yes",
       {Open, Edit, Close},
       {edited},
       {},
       {MessageAnswer::Yes},
       {"Do you want to save changes?", wrote + edited},
       edited,
       folder,
       0,
       0,
       true},
      {"open, edit, close cancel",
       {Open, Edit, Close},
       {good},
       {},
       {MessageAnswer::Cancel},
       {"Do you want to save changes?"},
       good,
       folder,
       1,
       2,
       false},
      {"open, edit, save, close",
       {Open, Edit, Save, Close},
       {edited},
       {},
       {},
       {wrote + edited},
       edited,
       folder,
       0,
       0,
       true},
      {"open cancelled", {Open}, {cancel}, {}, {}, {}, "", "", 0, 0, false},
      {"open, bad directory",
       {Open},
       {badDir},
       {},
       {},
       {(dir / "gone") + "\ndoesn't exist!",
        "There seems to be a problem with a path in this thumbnails file.\nCheck the path when "
        "the file is opened, it should be the 2nd line."},
       "",
       "",
       0,
       0,
       false},
      {"open, no files", {Open}, {noFiles}, {}, {}, {"No files found!"}, noFiles, "", 0, 0, false},
      {"new, save",
       {New, Save},
       {dir / "n.txt"},
       {folder},
       {},
       {"Nothing to save."},
       dir / "n.txt",
       folder,
       0,
       3,
       false},
      {"new, folder cancelled",
       {Open, New, Close},
       {good, dir / "n.txt"},
       {cancel},
       {},
       {},
       "",
       folder,
       0,
       0,
       true},
      {"new, no files",
       {Open, New},
       {good, dir / "n.txt"},
       {empty},
       {},
       {"No files found!"},
       "",
       "",
       0,
       0,
       false},
      {"save unnamed", {Save}, {}, {}, {}, {"No thmubnails file selected"}, "", "", 0, 0, false},
      {"save as",
       {Open, SaveAs},
       {good, dir / "as.txt"},
       {},
       {},
       {wrote + (dir / "as.txt")},
       dir / "as.txt",
       folder,
       1,
       2,
       false},
      {"save as cancelled", {Open, SaveAs}, {good, cancel}, {}, {}, {}, good, folder, 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // New doubles and a new model per case keep queued answers and logs apart. Only the files on
    // disk are shared between cases.
    RecordingMessages msgs;
    FakeDesktop desk;
    ScriptedChoosers chooser;
    chooser.files = c.files;
    chooser.folders = c.folders;
    msgs.answers = c.answers;
    ThumbnailsEditorModel m(msgs, desk, chooser);
    // Stays false for scripts without a Close, and Close returns false when the user cancels the
    // question.
    bool closed = false;
    for (Step step : c.steps) {
      switch (step) {
        case Open:
          m.LoadThumbnailsFile(true);
          break;
        case New:
          m.New();
          break;
        case Save:
          m.Save();
          break;
        case SaveAs:
          m.SaveAs();
          break;
        case Edit:
          // The scripts that edit open a file with one entry first, so row 0 exists. No row change
          // follows, which leaves the text in the box for Save or Close to pick up.
          m.SelectThumbnail(0);
          m.SetDescription("typed");
          break;
        case Close:
          closed = m.Close();
          break;
      }
    }
    EXPECT_EQ(msgs.Texts(), c.messages);
    EXPECT_EQ(closed, c.closed);
    EXPECT_EQ(m.thumbnailsFileName(), c.fileName);
    EXPECT_EQ(m.thumbnailsDirectory(), c.directory);
    EXPECT_EQ(m.thumbnailsList().size(), c.thumbnails);
    EXPECT_EQ(m.directoryList().size(), c.directory_files);
  }
  // Nothing above created the file New named, nor changed the file it opened.
  EXPECT_FALSE(std::filesystem::exists(dir / "n.txt"));
  EXPECT_EQ(TempDir::Read(good), ThumbsFile(folder, {{"b.jpg", "bee"}}));
  EXPECT_EQ(TempDir::Read(dir / "as.txt"), ThumbsFile(folder, {{"b.jpg", "bee"}}));
  // The typed text was never stored by a row change, so it must have been taken from the box at
  // the time of saving.
  EXPECT_EQ(TempDir::Read(edited), ThumbsFile(folder, {{"b.jpg", "typed"}}));
}

TEST_F(EditorModelTest, QuestionsAndChoosersAreTheRightOnes) {
  Start({"a"}, {"a"});
  EXPECT_EQ(choosers.fileModes, std::vector<bool>{false});
  EXPECT_EQ(choosers.folderTitles, Names{"Select Folder Containing Thumbnails"});
  // Moving an entry over counts as an unsaved change, so Close asks here, unlike right after New.
  // With No it closes without saving.
  messages.answers = {MessageAnswer::No};
  EXPECT_TRUE(model.Close());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Question");
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNoCancel);
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Question);

  messages.shown.clear();
  choosers.files = {dir / "x.txt"};
  // A folder without files, which makes New fail with the message examined below.
  choosers.folders = {dir.MakeDir("void")};
  model.New();
  // If New showed nothing, at() throws and the test fails, where a plain index would read past the
  // end.
  EXPECT_EQ(messages.shown.at(0).caption, "Error");
  EXPECT_EQ(messages.shown.at(0).icon, MessageIcon::None);
}

TEST_F(EditorModelTest, SavesTypedTextAndReopensTheSame) {
  // Moved over out of alphabetical order, so the saved file shows that the order of the list is
  // kept.
  Start({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, {"c.jpg", "a.jpg"});
  model.SelectThumbnail(0);
  model.SetDescription("alt=\"sea\"");
  model.SelectThumbnail(1);
  // The file has one line per description, so the line break has to be written as a blank. The box
  // itself keeps it, as checked after the save.
  model.SetDescription("typed, not committed\nsecond line");
  model.Save();
  const std::string file = dir / "new.txt";
  const std::string folder = dir / "thumbs";
  EXPECT_EQ(messages.Texts(),
            Names{"A total of 2 thumbnails and descriptions were saved in\n" + file});
  EXPECT_EQ(TempDir::Read(file),
            ThumbsFile(folder,
                       {{"c.jpg", "alt=\"sea\""}, {"a.jpg", "typed, not committed second line"}}));
  // Saving leaves the editor as it was.
  EXPECT_EQ(model.thumbnailsSelection(), 1);
  EXPECT_EQ(model.description(), "typed, not committed\nsecond line");

  messages.shown.clear();
  // With false the model reads the file it already has a name for. The queue of file answers is
  // used up by now, so a prompt would count as cancelled and the description would still have its
  // line break.
  model.LoadThumbnailsFile(false);
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(model.thumbnailsDirectory(), folder);
  EXPECT_EQ(NamesOf(model.thumbnailsList()), (Names{"c.jpg", "a.jpg"}));
  EXPECT_EQ(DescriptionsOf(model.thumbnailsList()),
            (Names{"alt=\"sea\"", "typed, not committed second line"}));
  EXPECT_EQ(NamesOf(model.directoryList()), (Names{"b.jpg", "d.jpg"}));
}

}  // namespace
}  // namespace orv
