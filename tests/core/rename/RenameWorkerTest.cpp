/*
 * Runs RunRename against real files in a temporary directory and checks the result, the names and
 * bytes left on disk, the callbacks and the messages shown. The fixture writes the input files and
 * builds the parameters; the observer turns most callbacks into a list of strings, so one
 * comparison covers both content and order. The fixture, the observer and the run share one atomic
 * stop flag, which lets a test halt a run from inside a callback. A last group of tests covers the
 * reports of renamed files in index ranges, both on one core and without that limit.
 */
#include "core/rename/RenameWorker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "support/OneCpu.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"

namespace orv {
namespace {

// Records the run as the dialog would see it, and can stop it or change the options after a
// given number of files.
class RecordingObserver : public RenameObserver {
 public:
  explicit RecordingObserver(std::atomic<bool>& stop) : stop_(stop) {}
  void RunStarted(size_t count) override { events.push_back("started " + std::to_string(count)); }
  RenameOptions CurrentOptions() override { return options; }
  void ShowCurrent(const std::string& oldPath, const std::string& newPath) override {
    // Only the name parts are kept, so the expected lists need not contain the path of the
    // temporary directory.
    events.push_back("show " + FileNamePart(oldPath) + " " + FileNamePart(newPath));
  }
  void FileDone(size_t done, size_t count) override {
    events.push_back("done " + std::to_string(done) + "/" + std::to_string(count));
    // The first call passes 1, so the default of 0 matches no file and leaves both triggers off.
    if (done == stopAfter)
      stop_ = true;
    if (done == switchAfter)
      options.atBeginning = true;
  }
  void RunFailed() override { events.push_back("failed"); }
  void RunEnded() override { events.push_back("ended"); }
  void Refresh() override { events.push_back("refresh"); }

  RenameOptions options;
  size_t stopAfter = 0;
  size_t switchAfter = 0;
  std::vector<std::string> events;

 private:
  std::atomic<bool>& stop_;
};

class RenameRun : public ::testing::Test {
 protected:
  // Writes each named file and lists it in the given order, which decides the numbers: the first
  // name becomes trip1. The content is derived from the old name, so a test can tell after the run
  // which file ended up where.
  RenameParams Params(const std::vector<std::string>& names) {
    RenameParams params;
    params.batchDir = dir.path();
    params.newName = "trip";
    for (const std::string& name : names) {
      // A file the test has already written keeps its own bytes.
      if (!PathExists(dir / name))
        dir.Write(name, "bytes of " + name);
      params.workFiles.push_back(SplitFileName(name));
    }
    return params;
  }
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    // Held in a local so that the entries reached through value() last as long as the loop.
    // Nothing is sorted here; the expected lists rely on the listing coming in name order.
    const auto listing = ListDirectory(dir.path());
    for (const DirectoryEntry& e : listing.value())
      names.push_back(e.name);
    return names;
  }

  test::TempDir dir;
  test::RecordingMessages messages;
  // Declared before the observer, which keeps a reference to it, and so destroyed after it.
  std::atomic<bool> stop{false};
  RecordingObserver observer{stop};
};

TEST_F(RenameRun, RenamesEveryFileInListOrderAndAnnouncesTheEnd) {
  // The list is deliberately not in name order, and it mixes a lower-case extension, an upper-case
  // one and none at all, each of which must survive the rename.
  const RenameParams params = Params({"b.jpg", "a.JPG", "notes"});
  const RenameResult result = RunRename(params, observer, messages, stop);
  EXPECT_EQ(result.outcome, RenameOutcome::Completed);
  EXPECT_EQ(result.renamed, 3u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"trip1.jpg", "trip2.JPG", "trip3"}));
  EXPECT_EQ(test::TempDir::Read(dir / "trip2.JPG"), "bytes of a.JPG");
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"started 3", "show b.jpg trip1.jpg", "done 1/3",
                                      "show a.JPG trip2.JPG", "done 2/3", "show notes trip3",
                                      "done 3/3", "ended", "refresh"}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Rename Complete!");
  EXPECT_EQ(messages.shown[0].caption, "ORV");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
}

TEST_F(RenameRun, ReadsTheOptionsAfreshForEachFile) {
  observer.options.keepName = true;
  // With keepName the old name stays and the number is added: x.png becomes x1.png. FileDone(1, 2)
  // then sets atBeginning, so the second file gets its number in front and becomes 2y.png.
  observer.switchAfter = 1;
  RunRename(Params({"x.png", "y.png"}), observer, messages, stop);
  EXPECT_EQ(Files(), (std::vector<std::string>{"2y.png", "x1.png"}));
}

TEST_F(RenameRun, AStopTakesEffectBeforeTheNextFile) {
  observer.stopAfter = 1;
  const RenameResult result =
      RunRename(Params({"a.jpg", "b.jpg", "c.jpg"}), observer, messages, stop);
  EXPECT_EQ(result.outcome, RenameOutcome::Stopped);
  EXPECT_EQ(result.renamed, 1u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"b.jpg", "c.jpg", "trip1.jpg"}));
  // A stopped run ends as a finished one does.
  EXPECT_EQ(observer.events.back(), "refresh");
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Rename Complete!"}));
}

TEST_F(RenameRun, ANameTooLongIsSaidToBeTooLong) {
  RenameParams params = Params({"a.jpg"});
  // With "1.jpg" added the name has 265 characters, above the 255 bytes that common Linux file
  // systems allow.
  params.newName = std::string(260, 'n');
  const RenameResult result = RunRename(params, observer, messages, stop);
  EXPECT_EQ(result.outcome, RenameOutcome::Failed);
  const std::string newPath = dir / (params.newName + "1.jpg");
  ASSERT_EQ(messages.shown.size(), 1u);
  // The / binds tighter than +, so the directory and name are joined before the text is put
  // together.
  EXPECT_EQ(messages.shown[0].text, "Couldn't rename " + dir / "a.jpg" + " to " + newPath +
                                        ".\nThe new name is too long for the file system.\n" +
                                        newPath + ": File name too long");
  EXPECT_EQ(Files(), std::vector<std::string>{"a.jpg"});
}

TEST_F(RenameRun, StopsAtTheFirstFailureAndKeepsWhatWasDone) {
  // Blocks the third new name: v.jpg and w.jpg become trip1.jpg and trip2.jpg, x.jpg fails on
  // trip3.jpg, and y.jpg and z.jpg are not reached.
  dir.Write("trip3.jpg", "someone else's");
  const RenameParams params = Params({"v.jpg", "w.jpg", "x.jpg", "y.jpg", "z.jpg"});
  const RenameResult result = RunRename(params, observer, messages, stop);
  EXPECT_EQ(result.outcome, RenameOutcome::Failed);
  EXPECT_EQ(result.renamed, 2u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"trip1.jpg", "trip2.jpg", "trip3.jpg", "x.jpg",
                                               "y.jpg", "z.jpg"}));
  // The file in the way keeps its bytes.
  EXPECT_EQ(test::TempDir::Read(dir / "trip3.jpg"), "someone else's");
  EXPECT_EQ(test::TempDir::Read(dir / "x.jpg"), "bytes of x.jpg");

  const std::string oldPath = dir / "x.jpg";
  const std::string newPath = dir / "trip3.jpg";
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text,
            "Couldn't rename " + oldPath + " to " + newPath + ".\nThe file " + newPath +
                " might already exist.\nTry renaming all your files to something else first\n"
                "and then try to rename them back to the name you want.\n" +
                newPath + ": File exists");
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  // No completion after a failure, but a rescan; the last pair shown is the failed one.
  const std::vector<std::string> end(observer.events.end() - 3, observer.events.end());
  EXPECT_EQ(end, (std::vector<std::string>{"show x.jpg trip3.jpg", "failed", "refresh"}));
}

TEST_F(RenameRun, NeverReplacesAFileOfTheBatchThatHoldsTheNewName) {
  // trip1.jpg is renamed later in the list, but it is still there when trip2.jpg wants its name.
  const RenameResult result =
      RunRename(Params({"trip2.jpg", "trip1.jpg"}), observer, messages, stop);
  EXPECT_EQ(result.outcome, RenameOutcome::Failed);
  // The first file in the list wants number 1, which is taken, so the run ends before trip1.jpg
  // gets its turn.
  EXPECT_EQ(result.renamed, 0u);
  EXPECT_EQ(Files(), (std::vector<std::string>{"trip1.jpg", "trip2.jpg"}));
  EXPECT_EQ(test::TempDir::Read(dir / "trip1.jpg"), "bytes of trip1.jpg");
  EXPECT_EQ(test::TempDir::Read(dir / "trip2.jpg"), "bytes of trip2.jpg");
}

// An observer that tells of the files renamed hears of each once, in order and in pieces, and
// of every one renamed before the failure before its message shows: told from a thread beside
// the run, or on a single core by the run itself.
class ReportingRun : public RenameRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ReportingRun, HearsOfEveryRenamedFileBeforeAMessage) {
  // Engaged only for the OneCore case; as a local of the test it lasts through the whole run.
  std::optional<test::OnOneCpu> oneCpu;
  if (GetParam())
    oneCpu.emplace();
  class Reporting : public RecordingObserver {
   public:
    using RecordingObserver::RecordingObserver;
    bool ReportsRenamedFiles() const override { return true; }
    // The range is half-open: end is one past the last file told of, and so also the number told
    // of so far.
    void FilesRenamed(size_t first, size_t end) override { told.emplace_back(first, end); }
    std::vector<std::pair<size_t, size_t>> told;
  };
  Reporting reporting(stop);
  std::vector<std::string> names;
  for (int k = 0; k < 700; ++k)
    names.push_back("f" + std::to_string(k) + ".jpg");
  // f0.jpg becomes trip1.jpg, so f599.jpg is the one that wants trip600.jpg. The run fails there
  // with 599 files renamed.
  dir.Write("trip600.jpg", "in the way");
  size_t toldAtMessage = 0;
  // Samples the progress at the moment the message is shown; looking only after the run would not
  // reveal a report that came too late.
  messages.onShow = [&](const Message&) {
    toldAtMessage = reporting.told.empty() ? 0 : reporting.told.back().second;
  };
  const RenameResult result = RunRename(Params(names), reporting, messages, stop);
  ASSERT_EQ(result.renamed, 599u);
  EXPECT_EQ(toldAtMessage, 599u);
  size_t next = 0;
  // Each piece must start where the one before ended. Pieces (0, 256) and (256, 599) would pass,
  // while a gap, a repeat, a swapped order or an empty piece fails.
  for (const auto& [first, end] : reporting.told) {
    EXPECT_EQ(first, next);
    EXPECT_LT(first, end);
    next = end;
  }
  EXPECT_EQ(next, 599u);
}

INSTANTIATE_TEST_SUITE_P(Cores, ReportingRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           // Becomes the suffix of the test name, where googletest accepts only
                           // letters, digits and underscores.
                           return std::string(info.param ? "OneCore" : "AllCores");
                         });

TEST_F(RenameRun, AStopBeforeTheFirstFileRenamesNothing) {
  // Set before the call, so this also shows that the run does not clear the flag when it starts.
  stop = true;
  const RenameResult result = RunRename(Params({"a.jpg"}), observer, messages, stop);
  EXPECT_EQ(result.outcome, RenameOutcome::Stopped);
  EXPECT_EQ(Files(), (std::vector<std::string>{"a.jpg"}));
}

}  // namespace
}  // namespace orv
