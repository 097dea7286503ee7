/*
 * Runs the rename command against throwaway folders and compares its exit code, its two output
 * streams and the names left on disk with exact expectations. Most cases go through a fixture that
 * lays out the same four files and one subfolder before each test and keeps the undo journals in a
 * second folder, so that a run and a later undo or listing in the same test find the same
 * journals. The undo tests therefore depend on the order of their calls: a run first, then a
 * listing to learn the journal's path, then the undo. One test starts the installed program
 * through a shell instead of calling the command in process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/Cli.h"
#include "cli/CliRun.h"
#include "cli/ShellQuote.h"
#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

using test::TempDir;

using test::CliRun;

// Tests that rename in dir share this layout. The journals live outside dir, so they can neither
// be renamed by a run nor turn up in Files().
class RenameCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each file holds its own old name, so reading a renamed file tells which one it was. The
    // names are made out of order, so a sorted result can't come from the order of creation.
    for (const char* name : {"c.jpg", "A.png", "b.jpg", "notes"})
      dir.Write(name, name);
    dir.MakeDir("sub");
  }
  // Puts the command and DIR before the given arguments, so they can be options, file names or
  // both. Tests that undo, list journals or name another folder use Command instead.
  CliRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"rename", dir.path()});
    return Command(args);
  }
  // Any command line, with this test's journal folder.
  CliRun Command(const std::vector<std::string>& args) {
    return test::RunCliCaptured(args, "", journals.path());
  }
  // The names of the files in dir, without folders, so "sub" is never among them. Tests compare
  // the result with name-sorted lists and so rely on the order ListDirectory gives.
  std::vector<std::string> Files() {
    const auto listing = ListDirectory(dir.path());
    std::vector<std::string> names;
    for (const DirectoryEntry& e : listing.value()) {
      if (!e.isDirectory)
        names.push_back(e.name);
    }
    return names;
  }
  // One output line for a rename inside dir, with both paths in full and unquoted. It fits plain
  // names only; a name with a space or a quote is printed quoted and needs its expected text built
  // otherwise.
  std::string Line(const std::string& from, const std::string& to) {
    return dir / from + " -> " + dir / to + "\n";
  }

  TempDir journals;
  TempDir dir;
};

// Four files need one digit, so the numbers have no leading zero. The extension stays with each
// file, and "notes", which has none, becomes plain "trip4".
TEST_F(RenameCommand, RenamesEveryFileInNameOrder) {
  const CliRun run = Run({"--new-name", "trip"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Line("A.png", "trip1.png") + Line("b.jpg", "trip2.jpg") +
                         Line("c.jpg", "trip3.jpg") + Line("notes", "trip4"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TempDir::Read(dir / "trip1.png"), "A.png");
}

// Three files from 8 end at 10, so every number is padded to two digits: 08, 09, 10. The arguments
// are not in name order, which shows that the order given wins, and b.jpg, not named, keeps its
// name.
TEST_F(RenameCommand, RenamesTheNamedFilesInTheOrderGiven) {
  const CliRun run =
      Run({"--keep-name", "--at", "beginning", "--start", "8", "notes", "c.jpg", "A.png"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out,
            Line("notes", "08notes") + Line("c.jpg", "09c.jpg") + Line("A.png", "10A.png"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"08notes", "09c.jpg", "10A.png", "b.jpg"}));
}

TEST_F(RenameCommand, ADryRunPrintsThePlanAndRenamesNothing) {
  // One byte against five: "A.png", "b.jpg" and "c.jpg" are each as long as their names.
  dir.Write("notes", "n");  // the smallest; the other three are equal and keep the name order
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  // One trailing "/" of DIR is dropped; an empty --start numbers from 1.
  const int code = cli::RunCli(
      {"rename", dir.path() + "/", "--new-name", "x", "--sort", "size", "--start", "", "--dry-run"},
      out, err, desktop, journals.path());
  EXPECT_EQ(code, 0) << err.str();
  EXPECT_EQ(out.str(), Line("notes", "x1") + Line("A.png", "x2.png") + Line("b.jpg", "x3.jpg") +
                           Line("c.jpg", "x4.jpg"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.png", "b.jpg", "c.jpg", "notes"}));
}

TEST_F(RenameCommand, SortsByDateWhenAsked) {
  // Oldest first: c.jpg, notes, A.png, b.jpg. Birth times come from the clock, so the files are
  // made again in that order, apart in time; the modification times agree.
  long seconds = 1000;
  // The path of the file made last; the next one must be born after it. It is empty for the first
  // file, which has none to wait for.
  std::string last;
  for (const char* name : {"c.jpg", "notes", "A.png", "b.jpg"}) {
    // Writing over the old file would keep its birth time, so it has to go first.
    std::filesystem::remove(dir / name);
    last = dir.WriteBornAfter(name, name, last);
    seconds += 1000;
    // Access and modification time alike: 2000 seconds for c.jpg, then 3000, 4000 and 5000.
    // Whichever of birth or modification time the sort reads, the expected order is the same, and
    // it differs from the name order.
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    utimensat(AT_FDCWD, last.c_str(), times, 0);
  }
  const CliRun run = Run({"--new-name", "d", "--sort", "date", "--dry-run"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, Line("c.jpg", "d1.jpg") + Line("notes", "d2") + Line("A.png", "d3.png") +
                         Line("b.jpg", "d4.jpg"));
}

// Odd names print quoted for the shell, or raw with NUL ends under -0; -q prints nothing.
TEST_F(RenameCommand, PrintsOddNamesSoThatAScriptCanReadThem) {
  // A folder of its own, because the fixture's four files would be listed among these and shift
  // the numbers.
  TempDir odd;
  // In the order they are listed, each with the name it gets.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a -> b.jpg", "'" + odd / "a -> b.jpg'"},
      {"bad\xe9.jpg", "'" + odd / "bad'$'\\351''.jpg'"},
      {"it's.jpg", "\"" + odd / "it's.jpg\""},
      {"line\nbreak.jpg", "'" + odd / "line'$'\\n''break.jpg'"},
      {"q\"'.jpg", "'" + odd / "q\"'\\''.jpg'"},
  };
  std::string quoted, nulEnded;
  for (size_t i = 0; i < names.size(); ++i) {
    odd.Write(names[i].first, names[i].first);
    // The names are numbered by their place in the list, so the list must stay in listing order:
    // "a -> b.jpg" gets x1.jpg and the name with the line break x4.jpg.
    const std::string newPath = odd / ("x" + std::to_string(i + 1) + ".jpg");
    quoted += names[i].second + " -> " + newPath + "\n";
    // The NULs are added as single characters; a "\0" string literal would add nothing, since it
    // ends at its first byte.
    nulEnded += odd / names[i].first + '\0' + newPath + '\0';
  }
  // The order matters: the three dry runs leave the files alone, and the last case really renames
  // them, so a case added after it would find x1.jpg to x5.jpg instead.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--dry-run"}, quoted},
      {{"--dry-run", "-0"}, nulEnded},
      {{"--dry-run", "-q"}, ""},
      {{"--null"}, nulEnded},
  };
  for (const auto& [flags, out] : cases) {
    std::vector<std::string> args = {"rename", odd.path(), "--new-name", "x"};
    args.insert(args.end(), flags.begin(), flags.end());
    const CliRun run = test::RunCliCaptured(args);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, out) << flags.back();
    EXPECT_EQ(run.err, "");
  }
  EXPECT_EQ(TempDir::Read(odd / "x4.jpg"), "line\nbreak.jpg");
  // Runs on the names the last case left: x1.jpg keeps its name and gets the number 1 after it,
  // which makes x11.jpg.
  const CliRun quiet = test::RunCliCaptured({"rename", odd.path(), "--keep-name", "-q"});
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_TRUE(PathExists(odd / "x11.jpg"));
}

// The two files in the way are in the folder, so they are numbered as well, fifth and sixth. That
// they would be renamed later does not help: b.jpg needs trip2.jpg while trip2.jpg still has that
// name, and the same goes for "notes" and trip4.
TEST_F(RenameCommand, ADryRunReportsEveryNameAlreadyTaken) {
  dir.Write("trip2.jpg", "in the way");
  dir.Write("trip4", "in the way too");
  const CliRun run = Run({"--new-name", "trip", "--dry-run"});
  EXPECT_EQ(run.code, 1);
  // The plan is printed whole; the run itself would stop at the first clash.
  EXPECT_EQ(run.out, Line("A.png", "trip1.png") + Line("b.jpg", "trip2.jpg") +
                         Line("c.jpg", "trip3.jpg") + Line("notes", "trip4") +
                         Line("trip2.jpg", "trip5.jpg") + Line("trip4", "trip6"));
  EXPECT_EQ(run.err, "orv-cli: rename: " + dir / "trip2.jpg" +
                         " already exists: the run would stop here\n"
                         "orv-cli: rename: " +
                         dir / "trip4" + " already exists: the run would stop here\n");
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"A.png", "b.jpg", "c.jpg", "notes", "trip2.jpg", "trip4"}));
}

TEST_F(RenameCommand, UndoTakesTheLastRunBackOnceAndListsItsJournal) {
  // An assertion that stops the test, since without a finished run there is no journal for the
  // steps below.
  ASSERT_EQ(Run({"--new-name", "trip"}).code, 0);
  CliRun list = Command({"rename", "--list-journals"});
  ASSERT_EQ(list.code, 0);
  // The journal's path is the first of the tab-separated fields; its state, number of files and
  // folder follow.
  const std::string journal = list.out.substr(0, list.out.find('\t'));
  EXPECT_EQ(list.out, journal + "\tcompleted\t4 files\t" + dir.path() + "\n");
  // rfind from position 0 can match only at the start, so this checks that the path lies in this
  // test's journal folder.
  EXPECT_EQ(journal.rfind(journals.path() + "/", 0), 0u);

  // Without a value, --undo takes the newest run. The lines come last rename first, each from the
  // new name back to the old.
  const CliRun undo = Command({"rename", "--undo"});
  EXPECT_EQ(undo.code, 0) << undo.err;
  EXPECT_EQ(undo.out, Line("trip4", "notes") + Line("trip3.jpg", "c.jpg") +
                          Line("trip2.jpg", "b.jpg") + Line("trip1.png", "A.png"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.png", "b.jpg", "c.jpg", "notes"}));
  EXPECT_EQ(TempDir::Read(dir / "A.png"), "A.png");

  // "last" is the same choice spelled out. The undone journal is still found, and is refused
  // rather than skipped in favour of an older one.
  const CliRun again = Command({"rename", "--undo", "last"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("already undone"), std::string::npos) << again.err;
  list = Command({"rename", dir.path(), "--list-journals"});
  EXPECT_EQ(list.out, journal + "\tundone\t4 files\t" + dir.path() + "\n");
}

// Two runs in two folders, the one to undo being the older, so picking simply the newest journal
// would fail here. The new c.jpg then takes the old name that trip2.jpg should get back.
TEST_F(RenameCommand, UndoOfANamedJournalSkipsATakenNameAndSaysSo) {
  ASSERT_EQ(Run({"--new-name", "trip", "b.jpg", "c.jpg"}).code, 0);
  TempDir other;
  other.Write("x", "x");
  ASSERT_EQ(Command({"rename", other.path(), "--keep-name"}).code, 0);
  dir.Write("c.jpg", "a new c");

  // The last run of DIR, not the last run of all; by the bare name the listing shows.
  const CliRun list = Command({"rename", dir.path(), "--list-journals"});
  const std::string journal = list.out.substr(0, list.out.find('\t'));
  const CliRun undo = Command({"rename", "--undo", journal.substr(journal.rfind('/') + 1)});
  // One skipped file makes the exit code 1 but doesn't stop the undo: trip2.jpg comes first in
  // reverse order, and trip1.jpg is still taken back after it.
  EXPECT_EQ(undo.code, 1);
  EXPECT_EQ(undo.out, Line("trip1.jpg", "b.jpg"));
  EXPECT_EQ(undo.err,
            "orv-cli: rename: skipped " + dir / "trip2.jpg" + ": its old name is taken\n");
  EXPECT_EQ(TempDir::Read(dir / "c.jpg"), "a new c");
  // The newer run in the other folder is left as it was.
  EXPECT_EQ(TempDir::Read(other / "x1"), "x");

  // Two ways to have nothing to undo: a journal path that does not exist, and a folder that no run
  // was made in.
  EXPECT_EQ(Command({"rename", "--undo", dir / "nothing.journal"}).code, 1);
  TempDir empty;
  const CliRun none = Command({"rename", empty.path(), "--undo"});
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err, "orv-cli: rename: no run to undo in " + empty.path() + "\n");
}

// A damaged journal is listed as damaged; its undo takes back what comes before the damage,
// names the rest and exits 1. One damaged where it names its folder is taken back not at all.
TEST_F(RenameCommand, ADamagedJournalIsListedAsSuchAndUndoneUpToTheDamage) {
  ASSERT_EQ(Run({"--new-name", "trip"}).code, 0);
  const CliRun listed = Command({"rename", "--list-journals"});
  const std::string journal = listed.out.substr(0, listed.out.find('\t'));
  // Read before the first undo, so it is the journal as the run left it.
  const std::string whole = TempDir::Read(journal);
  // Flips the lowest bit of one byte and writes the journal anew from the whole copy. Each call
  // thus leaves exactly one damaged byte: the damage before it is mended, and anything an undo
  // wrote to the journal in between is gone.
  const auto damage = [&](size_t at) {
    std::string bytes = whole;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes;
  };

  // The third file's record (c.jpg to trip3.jpg).
  damage(whole.find("c.jpg"));
  CliRun list = Command({"rename", dir.path(), "--list-journals"});
  EXPECT_EQ(list.out, journal + "\tdamaged\t4 files\t" + dir.path() + "\n");
  const CliRun undo = Command({"rename", "--undo", "last"});
  EXPECT_EQ(undo.code, 1);
  // Records 1 and 2 are sound and are taken back in reverse. Record 4 is not used although its
  // bytes are intact, so trip3.jpg and trip4 stay: the 2 renames of the message.
  EXPECT_EQ(undo.out, Line("trip2.jpg", "b.jpg") + Line("trip1.png", "A.png"));
  EXPECT_EQ(undo.err, "orv-cli: rename: Journal damaged at record 3: 2 renames not undone.\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.png", "b.jpg", "trip3.jpg", "trip4"}));

  // The folder's path in the first record: its run is listed, with no folder, and not undone.
  damage(whole.find(dir.path()) + 1);
  list = Command({"rename", dir.path(), "--list-journals"});
  EXPECT_EQ(list.out, journal + "\tdamaged\t4 files\t\n");
  const CliRun refused = Command({"rename", "--undo"});
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.err, "orv-cli: rename: The journal " + journal +
                             " is damaged where it names its folder: nothing was undone.\n");
  // The same files as after the first undo, and the same again below: neither refused undo may
  // touch a name.
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.png", "b.jpg", "trip3.jpg", "trip4"}));

  // Its signature: no journal any more, and listed as damaged all the same.
  damage(0);
  list = Command({"rename", dir.path(), "--list-journals"});
  EXPECT_EQ(list.out, journal + "\tdamaged\t0 files\t\n");
  EXPECT_EQ(Command({"rename", "--undo"}).code, 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.png", "b.jpg", "trip3.jpg", "trip4"}));
}

TEST_F(RenameCommand, AFailedRenameStopsWithTheMessageAndKeepsTheEarlierNames) {
  dir.Write("trip2.jpg", "in the way");
  // c.jpg gets trip1.jpg, b.jpg then meets the existing trip2.jpg, and A.png is never reached.
  // Only the finished rename is printed, and it is not rolled back.
  const CliRun run = Run({"--new-name", "trip", "c.jpg", "b.jpg", "A.png"});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, Line("c.jpg", "trip1.jpg"));
  // One line: the designed text, then its cause once (the path it names already).
  EXPECT_EQ(run.err, "orv-cli: rename: Couldn't rename " + dir / "b.jpg" + " to " +
                         dir / "trip2.jpg" + ". The file " + dir / "trip2.jpg" +
                         " might already exist. Try renaming all your files to something else "
                         "first and then try to rename them back to the name you want: File "
                         "exists\n");
  EXPECT_EQ(TempDir::Read(dir / "trip2.jpg"), "in the way");
  EXPECT_EQ(Files(),
            (std::vector<std::string>{"A.png", "b.jpg", "notes", "trip1.jpg", "trip2.jpg"}));
}

// The 404 files need three digits, from trip001 to trip404. The photos sort after "notes", so
// appending them keeps the list in name order.
TEST_F(RenameCommand, ALongRunPrintsEveryLineOnceAndInOrder) {
  // Enough lines for several pieces of output.
  std::vector<std::string> names = {"A.png", "b.jpg", "c.jpg", "notes"};
  char name[32];
  for (int k = 0; k < 400; ++k) {
    std::snprintf(name, sizeof name, "photo of the trip %03d.jpg", k);
    dir.Write(name, name);
    names.push_back(name);
  }
  const CliRun run = Run({"--new-name", "trip"});
  EXPECT_EQ(run.code, 0) << run.err;
  std::string expected;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& old = names[k];
    // The extension runs from the last dot; "notes" has no dot and gets none.
    const size_t dot = old.rfind('.');
    std::snprintf(name, sizeof name, "trip%03zu", k + 1);
    const std::string now = name + (dot == std::string::npos ? "" : old.substr(dot));
    // The old photo names contain spaces and so are printed in quotes, while the new names need
    // none.
    expected += cli::ShellQuote(dir / old) + " -> " + dir / now + "\n";
  }
  // Guards the test itself: with less output it could pass without the lines ever being written in
  // more than one piece. The size also depends on the temporary folder's path, which each line
  // holds twice.
  EXPECT_GT(expected.size(), 32u * 1024);
  EXPECT_EQ(run.out, expected);
}

TEST_F(RenameCommand, TheLinesOfTheFilesRenamedComeBeforeTheFailure) {
  // Both streams on one terminal: the lines are written out in pieces, but never after the
  // message of the rename that stopped the run.
  dir.Write("trip3.png", "in the way");
  std::istringstream in;
  std::ostringstream both;
  test::FakeDesktop desktop;
  // One stream takes both output and messages, so their order shows. The third file is the one
  // that fails, after two lines that must already be there.
  EXPECT_EQ(cli::RunCli({"rename", dir.path(), "--new-name", "trip", "c.jpg", "b.jpg", "A.png"}, in,
                        both, both, desktop, journals.path()),
            1);
  EXPECT_EQ(both.str().rfind(Line("c.jpg", "trip1.jpg") + Line("b.jpg", "trip2.jpg") +
                                 "orv-cli: rename: Couldn't rename " + dir / "A.png",
                             0),
            0u)
      << both.str();
}

TEST_F(RenameCommand, RefusesBadUsageAndRenamesNothing) {
  // Bad usage exits 2; a value the run cannot take, 1.
  struct Case {
    // The arguments after "rename DIR"; errStart is only the beginning of the message, so a case
    // can leave out the part that varies.
    std::vector<std::string> args;
    int code;
    std::string errStart;
  };
  const Case cases[] = {
      {{}, 2, "orv-cli: rename: give --new-name NAME or --keep-name"},
      {{"--new-name", ""}, 1, "orv-cli: rename: You specify a new file name.\n"},
      {{"--new-name", "../away"}, 1, "orv-cli: rename: The new file name can't contain \"/\".\n"},
      {{"--new-name", "x", "--keep-name"}, 2, "orv-cli: rename: "},
      {{"--new-name", "x", "--start", "1a"}, 1, "orv-cli: rename: --start takes digits only"},
      {{"--new-name", "x", "missing.jpg"}, 1, "orv-cli: rename: \"missing.jpg\" is not a file of"},
      {{"--new-name", "x", "sub"}, 1, "orv-cli: rename: \"sub\" is not a file of"},
      {{"--new-name", "x", "sub/../c.jpg"},
       1,
       "orv-cli: rename: \"sub/../c.jpg\" is not a file of"},
      {{"--new-name", "x", "c.jpg", "c.jpg"}, 2, "orv-cli: rename: \"c.jpg\" is named twice"},
  };
  for (const Case& c : cases) {
    const CliRun run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << c.errStart;
    EXPECT_EQ(run.err.substr(0, c.errStart.size()), c.errStart);
    EXPECT_EQ(run.out, "");
  }
  // A value the command does not take is a bad value, not bad usage.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--at", "middle"}, std::vector<std::string>{"--sort", "colour"}}) {
    // A valid new name goes with each, so the bad value is the only thing left to refuse.
    std::vector<std::string> all = {"--new-name", "x"};
    all.insert(all.end(), args.begin(), args.end());
    const CliRun run = Run(all);
    EXPECT_EQ(run.code, 1) << args[0];
    EXPECT_TRUE(run.err.starts_with("orv-cli: rename: " + args[0] + ": ")) << run.err;
  }
  // Checked once for all the cases above, which share the folder.
  EXPECT_EQ(Files(), (std::vector<std::string>{"A.png", "b.jpg", "c.jpg", "notes"}));
}

// A folder that holds only another folder counts as empty. The journal folder is named beside
// "only", not inside it, to keep that folder as it is.
TEST(RenameCommandFolder, AFolderWithoutFilesIsReported) {
  TempDir dir;
  dir.MakeDir("only/sub");
  std::ostringstream out, err;
  test::FakeDesktop desktop;
  EXPECT_EQ(
      cli::RunCli({"rename", dir / "only", "--keep-name"}, out, err, desktop, dir / "journals"), 1);
  EXPECT_EQ(err.str(), "orv-cli: rename: No files found!\n");
}

TEST_F(RenameCommand, TheProgramRenamesToo) {
  // The program finds its journal folder in its environment, as started from a shell.
  const std::string command =
      "XDG_STATE_HOME='" + journals.path() + "' " + std::string(ORV_CLI_PATH) + " rename '" +
      dir.path() + "' --new-name 'new ' --at beginning b.jpg > '" + dir.path() + "/sub/out.txt'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(TempDir::Read(dir / "1new .jpg"), "b.jpg");
}

}  // namespace
}  // namespace orv
