#include "core/rename/RenameUndo.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/DirectoryListing.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"
#include "core/rename/RenameJournal.h"
#include "core/rename/RenameWorker.h"
#include "support/OneCpu.h"
#include "support/RecordingMessages.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace orv {
namespace {

using Snapshot = std::map<std::string, std::string>;

// Writes `bytes` at the full path `path`, making the folders above it.
void Put(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every name in `dir` with the bytes it holds.
Snapshot Take(const std::string& dir) {
  Snapshot files;
  const auto names = ListDirectoryNames(dir);
  for (const std::string& name : names.value())
    files[name] = test::TempDir::Read(JoinPath(dir, name));
  return files;
}

// Follows a run and can stop it after a number of files, or hand the file count to a callback.
class Observer : public RenameObserver {
 public:
  explicit Observer(std::atomic<bool>& stop) : stop_(stop) {}
  RenameOptions CurrentOptions() override {
    return {keepNameAfter != 0 && done_ >= keepNameAfter, false};
  }
  void ShowCurrent(const std::string& oldPath, const std::string& newPath) override {
    if (onShow)
      onShow(oldPath, newPath);
  }
  void FileDone(size_t done, size_t) override {
    done_ = done;
    if (done == stopAfter)
      stop_ = true;
    if (onFileDone)
      onFileDone(done);
  }
  size_t stopAfter = 0;
  size_t keepNameAfter = 0;  // 0: the new name for every file
  std::function<void(size_t)> onFileDone;
  // Called just before each rename.
  std::function<void(const std::string&, const std::string&)> onShow;

 private:
  std::atomic<bool>& stop_;
  size_t done_ = 0;
};

class RenameUndo : public ::testing::Test {
 protected:
  RenameUndo() { folder = dirs.MakeDir("photos"); }

  // f000.jpg, f001.jpg, ...: more files than one journal write records.
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> names;
    char name[16];
    for (int k = 0; k < count; ++k) {
      std::snprintf(name, sizeof name, "f%03d.jpg", k);
      names.push_back(name);
    }
    return names;
  }

  // The files of the run, each with bytes of its own, and the params that rename them to
  // tripN in this order. The work list carries the inode numbers of the folder's listing, as
  // a run over a fresh scan does.
  RenameParams Params(const std::vector<std::string>& names) {
    RenameParams params;
    params.batchDir = folder;
    params.newName = "trip";
    params.announceEnd = false;
    params.journalDir = journalDir;
    for (const std::string& name : names) {
      if (!PathExists(JoinPath(folder, name)))
        Put(JoinPath(folder, name), "bytes of " + name);
      params.workFiles.push_back(SplitFileName(name));
    }
    std::map<std::string, uint64_t> inodes;
    const auto listing = ListDirectory(folder, false);
    for (const DirectoryEntry& e : listing.value())
      inodes[e.name] = e.inode;
    for (RenameEntry& entry : params.workFiles)
      entry.inode = inodes.at(entry.FileName());
    return params;
  }

  RenameResult Run(const RenameParams& params) {
    return RunRename(params, observer, messages, stop);
  }

  // Undoes the run recorded in `journal`, expecting `restored` files back, none skipped and the
  // folder as it was `before`; the undo is returned for any further look.
  UndoResult ExpectUndone(const std::string& journal, size_t restored, const Snapshot& before) {
    UndoResult undo = UndoJournal(journal);
    EXPECT_TRUE(undo.applied) << undo.error;
    EXPECT_TRUE(undo.error.empty()) << undo.error;
    EXPECT_EQ(undo.restored.size(), restored);
    EXPECT_TRUE(undo.skipped.empty());
    EXPECT_EQ(Take(folder), before);
    return undo;
  }

  test::TempDir dirs;
  std::string folder;
  std::string journalDir = dirs / "state/orv/renames";
  test::RecordingMessages messages;
  std::atomic<bool> stop{false};
  Observer observer{stop};
};

TEST_F(RenameUndo, JournalKeepsAnyNameBytesAndLeavesOutATornTail) {
  const std::string odd = std::string("new\nline \xE9\xFF.jpg");
  Put(JoinPath(folder, odd), "odd");
  auto begun = RenameJournal::Begin(journalDir, folder);
  ASSERT_TRUE(begun) << begun.reason();
  std::unique_ptr<RenameJournal> journal = std::move(begun).value();
  ASSERT_TRUE(journal->RecordIntent(JoinPath(folder, odd), JoinPath(folder, "a\n")));
  ASSERT_TRUE(journal->RecordIntent(JoinPath(folder, "gone"), JoinPath(folder, "b")));
  ASSERT_TRUE(journal->Finish(JournalEnd::Stopped, 1));
  const std::string path = journal->path();
  journal.reset();

  auto contents = ReadJournal(path);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->folder, std::filesystem::canonical(folder).string());
  ASSERT_EQ(contents->entries.size(), 2u);
  EXPECT_EQ(contents->entries[0].oldName, odd);
  EXPECT_EQ(contents->entries[0].newName, "a\n");
  EXPECT_NE(contents->entries[0].inode, 0u);
  EXPECT_EQ(contents->entries[1].inode, 0u);  // no file held that name
  EXPECT_EQ(contents->end, JournalEnd::Stopped);
  EXPECT_EQ(contents->renamed, 1u);
  EXPECT_FALSE(contents->damagedTail);

  // A record cut off half way, and one with a wrong checksum, end the journal where they start.
  const std::string whole = test::TempDir::Read(path);
  for (size_t cut : {size_t{3}, size_t{11}}) {
    std::string torn = whole;
    if (cut == 3) {
      torn.resize(whole.size() - cut);
    } else {
      torn[torn.size() - cut] ^= 0x40;
    }
    Put(path, torn);
    contents = ReadJournal(path);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->damagedTail);
    EXPECT_EQ(contents->entries.size(), 2u);
    EXPECT_EQ(contents->end, JournalEnd::CutShort);
  }

  Put(path, "not a journal");
  const Result<JournalContents> refused = ReadJournal(path);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.reason(), "it is not an undo journal");
}

TEST_F(RenameUndo, AJournalWrittenEarlierReadsBack) {
  // The bytes of a finished run of one file: header, intent and end record, each with its
  // CRC-32. Journals on disk outlive the program that wrote them.
  const std::string bytes(
      "\x4F\x52\x56\x52\x4A\x30\x31\x0A\x48\x17\x00\x00\x00\x00\x00\x40"
      "\xF3\x70\x83\x83\x18\x92\x10\x00\x00\x07\x00\x00\x00\x2F\x70\x68"
      "\x6F\x74\x6F\x73\x50\x7A\xD0\xBE\x52\x26\x00\x00\x00\x01\x08\x00"
      "\x00\x00\x00\x00\x00\x83\x00\x00\x00\x00\x00\x00\x00\x05\x00\x00"
      "\x00\x61\x2E\x6A\x70\x67\x09\x00\x00\x00\x74\x72\x69\x70\x31\x2E"
      "\x6A\x70\x67\xDE\x88\xD9\xD1\x45\x09\x00\x00\x00\x01\x01\x00\x00"
      "\x00\x00\x00\x00\x00\x6E\xFE\xE5\x48",
      105);
  const std::string path = dirs / "earlier.journal";
  Put(path, bytes);
  const auto contents = ReadJournal(path);
  ASSERT_TRUE(contents);
  EXPECT_FALSE(contents->damagedTail);
  EXPECT_EQ(contents->folder, "/photos");
  EXPECT_EQ(contents->startedNs, 1766400000000000000);
  ASSERT_EQ(contents->entries.size(), 1u);
  EXPECT_EQ(contents->entries[0].oldName, "a.jpg");
  EXPECT_EQ(contents->entries[0].newName, "trip1.jpg");
  EXPECT_EQ(contents->entries[0].device, 2049u);
  EXPECT_EQ(contents->entries[0].inode, 131u);
  EXPECT_EQ(contents->end, JournalEnd::Completed);
  EXPECT_EQ(contents->renamed, 1u);
  EXPECT_EQ(contents->validBytes, bytes.size());
}

struct EndCase {
  const char* what;
  size_t stopAfter;      // 0: not stopped
  const char* inTheWay;  // a file outside the run that holds a new name, or ""
  RenameOutcome outcome;
  size_t renamed;
  JournalEnd end;
};

class RunEnds : public RenameUndo, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEnds, UndoRestoresEveryNameAndByte) {
  const EndCase& c = GetParam();
  if (c.inTheWay[0] != '\0')
    Put(JoinPath(folder, c.inTheWay), "someone else's");
  // c.jpg gets trip3.jpg, which the first file frees: a chain inside the run.
  const RenameParams params = Params({"trip3.jpg", "b.png", "c.jpg", "d", "e.JPG"});
  const Snapshot before = Take(folder);
  observer.stopAfter = c.stopAfter;

  const RenameResult result = Run(params);
  ASSERT_EQ(result.outcome, c.outcome) << c.what;
  ASSERT_EQ(result.renamed, c.renamed);
  ASSERT_FALSE(result.journalPath.empty());
  ASSERT_NE(Take(folder), before);
  EXPECT_EQ(ReadJournal(result.journalPath)->end, c.end);
  EXPECT_EQ(FindLastJournal(journalDir, folder + "/"), result.journalPath);
  EXPECT_TRUE(CanUndo(result.journalPath));

  ExpectUndone(result.journalPath, c.renamed, before);

  // Marked undone: never applied twice.
  EXPECT_FALSE(CanUndo(result.journalPath));
  const UndoResult again = UndoJournal(result.journalPath);
  EXPECT_FALSE(again.applied);
  EXPECT_NE(again.error.find("already undone"), std::string::npos);
  EXPECT_EQ(Take(folder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunEnds,
    ::testing::Values(EndCase{"finished", 0, "", RenameOutcome::Completed, 5,
                              JournalEnd::Completed},
                      EndCase{"stopped", 2, "", RenameOutcome::Stopped, 2, JournalEnd::Stopped},
                      EndCase{"failed", 0, "trip4", RenameOutcome::Failed, 3, JournalEnd::Failed}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

TEST_F(RenameUndo, OptionsChangedDuringTheRunAreUndoneToo) {
  // The files after the second are planned and recorded again under the new options.
  const RenameParams params = Params({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  const Snapshot before = Take(folder);
  observer.keepNameAfter = 2;
  const RenameResult result = Run(params);
  ASSERT_EQ(result.renamed, 4u);
  const Snapshot after = Take(folder);
  EXPECT_EQ(after.count("trip2.jpg"), 1u);
  EXPECT_EQ(after.count("trip3.jpg"), 0u);
  EXPECT_EQ(after.size(), before.size());

  ExpectUndone(result.journalPath, 4, before);
}

// Planned ahead on a thread beside the run, or on a single core by the run itself.
class LongRun : public RenameUndo, public ::testing::WithParamInterface<bool> {};

TEST_P(LongRun, EachRenameIsRecordedBeforeItHappens) {
  std::optional<test::OnOneCpu> oneCpu;
  if (GetParam())
    oneCpu.emplace();
  // Three journal writes' worth of files, the options changed inside the second batch, after
  // it was recorded ahead under the old ones.
  const RenameParams params = Params(Numbered(600));
  const Snapshot before = Take(folder);
  observer.keepNameAfter = 256;
  std::vector<std::string> unrecorded;
  observer.onShow = [&](const std::string& oldPath, const std::string& newPath) {
    const auto contents = ReadJournal(ListJournals(journalDir).at(0));
    const bool recorded =
        contents &&
        std::any_of(contents->entries.begin(), contents->entries.end(), [&](const JournalEntry& e) {
          return e.oldName == FileNamePart(oldPath) && e.newName == FileNamePart(newPath);
        });
    if (!recorded)
      unrecorded.push_back(FileNamePart(oldPath));
  };
  const RenameResult result = Run(params);
  ASSERT_EQ(result.renamed, 600u);
  EXPECT_TRUE(unrecorded.empty()) << unrecorded.front();
  const Snapshot after = Take(folder);
  EXPECT_EQ(after.count("trip256.jpg"), 1u);
  EXPECT_EQ(after.count("f256257.jpg"), 1u);
  EXPECT_EQ(after.count("f599600.jpg"), 1u);
  EXPECT_EQ(after.count("trip257.jpg"), 0u);
  EXPECT_EQ(after.size(), before.size());

  ExpectUndone(result.journalPath, 600, before);
}

INSTANTIATE_TEST_SUITE_P(Cores, LongRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OneCore" : "AllCores");
                         });

TEST_F(RenameUndo, ARunThatRenamedNothingLeavesNoJournal) {
  RenameParams params = Params({"trip2.jpg", "trip1.jpg"});  // fails at the first file
  const RenameResult result = Run(params);
  EXPECT_EQ(result.outcome, RenameOutcome::Failed);
  EXPECT_TRUE(result.journalPath.empty());
  EXPECT_TRUE(ListJournals(journalDir).empty());
  EXPECT_FALSE(FindLastJournal(journalDir, folder).has_value());
}

TEST_F(RenameUndo, ARunKilledMidWayIsUndoneCompletely) {
  const RenameParams params = Params({"a.jpg", "trip3.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"});
  const Snapshot before = Take(folder);
  constexpr size_t kKilledAfter = 3;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The run goes on in this process until it is killed.
    observer.onFileDone = [&](size_t done) {
      if (done == kKilledAfter) {
        (void)!::write(ready[1], "k", 1);
        for (;;)
          ::pause();
      }
    };
    Run(params);
    ::_exit(3);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  ASSERT_TRUE(WIFSIGNALED(status));

  const std::vector<std::string> journals = ListJournals(journalDir);
  ASSERT_EQ(journals.size(), 1u);
  const auto contents = ReadJournal(journals[0]);
  EXPECT_EQ(contents->end, JournalEnd::CutShort);
  EXPECT_EQ(Take(folder).count("trip3.jpg"), 1u);
  ExpectUndone(journals[0], kKilledAfter, before);
}

TEST_F(RenameUndo, AnIntentWithoutItsRenameIsLeftAlone) {
  // What a process killed between a record and its rename leaves behind.
  Params({"a.jpg", "b.jpg"});
  const Snapshot before = Take(folder);
  auto begun = RenameJournal::Begin(journalDir, folder);
  ASSERT_TRUE(begun) << begun.reason();
  std::unique_ptr<RenameJournal> journal = std::move(begun).value();
  ASSERT_TRUE(journal->RecordIntent(folder + "/a.jpg", folder + "/trip1.jpg"));
  ASSERT_TRUE(RenameNoReplace(folder + "/a.jpg", folder + "/trip1.jpg"));
  ASSERT_TRUE(journal->RecordIntent(folder + "/b.jpg", folder + "/trip2.jpg"));
  const std::string path = journal->path();
  // A journal still held by its run is not touched.
  EXPECT_FALSE(UndoJournal(path).applied);
  journal.reset();

  const UndoResult undo = ExpectUndone(path, 1, before);
  ASSERT_EQ(undo.restored.size(), 1u);
  EXPECT_EQ(undo.restored[0].oldPath, std::filesystem::canonical(folder).string() + "/a.jpg");
}

TEST_F(RenameUndo, SkipsAMovedFileAndATakenOldNameAndForcesNothing) {
  const RenameResult result = Run(Params({"a.jpg", "b.jpg", "c.jpg"}));
  ASSERT_EQ(result.renamed, 3u);
  // trip1.jpg was moved away and another file now holds its name; b.jpg's name was taken again.
  ASSERT_TRUE(RenameNoReplace(folder + "/trip1.jpg", folder + "/moved.jpg"));
  Put(folder + "/trip1.jpg", "a newcomer");
  Put(folder + "/b.jpg", "a new b");

  const UndoResult undo = UndoJournal(result.journalPath);
  EXPECT_TRUE(undo.applied);
  ASSERT_EQ(undo.restored.size(), 1u);
  EXPECT_EQ(FileNamePart(undo.restored[0].oldPath), "c.jpg");
  ASSERT_EQ(undo.skipped.size(), 2u);
  EXPECT_EQ(FileNamePart(undo.skipped[0].newPath), "trip2.jpg");
  EXPECT_EQ(undo.skipped[0].reason, "its old name is taken");
  EXPECT_EQ(FileNamePart(undo.skipped[1].newPath), "trip1.jpg");
  EXPECT_EQ(undo.skipped[1].reason, "it no longer holds the file the run renamed");
  EXPECT_EQ(Take(folder), (Snapshot{{"b.jpg", "a new b"},
                                    {"c.jpg", "bytes of c.jpg"},
                                    {"moved.jpg", "bytes of a.jpg"},
                                    {"trip1.jpg", "a newcomer"},
                                    {"trip2.jpg", "bytes of b.jpg"}}));
  EXPECT_EQ(UndoReportText(undo),
            "Restored the old names of 1 file in\n" + std::filesystem::canonical(folder).string() +
                ".\n\nSkipped 2 files:\ntrip2.jpg (its old name is taken)\ntrip1.jpg (it no "
                "longer holds the file the run renamed)");
  EXPECT_FALSE(CanUndo(result.journalPath));
}

TEST_F(RenameUndo, AJournalThatCannotBeStartedRenamesNothing) {
  // The state folder cannot be made: a file stands where it would go (a read-only folder does
  // not stop the superuser, so this is the case every test account can build).
  Put(dirs / "state/orv", "in the way");
  const RenameParams params = Params({"a.jpg", "b.jpg"});
  const Snapshot before = Take(folder);
  const RenameResult result = Run(params);
  EXPECT_EQ(result.outcome, RenameOutcome::Failed);
  EXPECT_TRUE(result.journalFailed);
  EXPECT_EQ(result.renamed, 0u);
  EXPECT_EQ(Take(folder), before);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error");
  EXPECT_EQ(messages.shown[0].text.rfind("Couldn't start the undo journal in\n" + journalDir, 0),
            0u);

  // A journal folder that may not be written to.
  std::filesystem::remove(dirs / "state/orv");
  std::filesystem::create_directories(journalDir);
  ::chmod(journalDir.c_str(), 0500);
  test::AsUnprivilegedUser({dirs.path()}, [&] {
    EXPECT_TRUE(Run(params).journalFailed);
    EXPECT_EQ(Take(folder), before);
  });
  ::chmod(journalDir.c_str(), 0700);
}

TEST_F(RenameUndo, AJournalWriteThatFailsStopsTheRunBeforeTheNextRename) {
  // More files than one journal write records ahead, so that the run needs a second write.
  // The run's first write holds the files it plans before its first rename.
  constexpr size_t kFirstWrite = 64;
  const auto name = [](const char* stem, size_t k) { return fmt::format("{}{:03}.jpg", stem, k); };
  const RenameParams params = Params(Numbered(300));
  const Snapshot before = Take(folder);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Once the first file is renamed the journal may not grow any more: the write of the
    // files after the first batch, made while that batch is renamed, fails.
    observer.onFileDone = [&](size_t done) {
      if (done != 1)
        return;
      struct stat st {};
      ::stat(ListJournals(journalDir).at(0).c_str(), &st);
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(st.st_size), static_cast<rlim_t>(st.st_size)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    const RenameResult result = Run(params);
    const bool told = messages.shown.size() == 1 &&
                      messages.shown[0].text.rfind("Couldn't write the undo journal\n", 0) == 0 &&
                      messages.shown[0].text.find("before renaming " + folder + "/" +
                                                  name("f", kFirstWrite)) != std::string::npos;
    ::_exit(result.journalFailed && result.renamed == kFirstWrite && told ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Snapshot after = Take(folder);
  EXPECT_EQ(after.count(name("trip", kFirstWrite)), 1u);
  EXPECT_EQ(after.count(name("trip", kFirstWrite + 1)), 0u);
  EXPECT_EQ(after.count(name("f", kFirstWrite)), 1u);
  EXPECT_EQ(after.count("f299.jpg"), 1u);

  ExpectUndone(ListJournals(journalDir).at(0), kFirstWrite, before);
}

TEST_F(RenameUndo, NoRecordFollowsAFailedJournalWrite) {
  // A write cut off part way leaves a torn record, and a record after it could never be read
  // back: a later write must fail too, even once the file could grow again.
  Params({"a.jpg", "b.jpg"});
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto begun = RenameJournal::Begin(journalDir, folder);
    struct stat st {};
    if (!begun || ::stat((*begun)->path().c_str(), &st) != 0)
      ::_exit(2);
    std::unique_ptr<RenameJournal> journal = std::move(begun).value();
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = static_cast<rlim_t>(st.st_size) + 10;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool first = journal->RecordIntent(folder + "/a.jpg", folder + "/trip1.jpg").ok();
    limit.rlim_cur = hard;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Status second = journal->RecordIntent(folder + "/b.jpg", folder + "/trip2.jpg");
    ::_exit(!first && !second && !second.reason().empty() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto contents = ReadJournal(ListJournals(journalDir).at(0));
  ASSERT_TRUE(contents);
  EXPECT_TRUE(contents->damagedTail);
  EXPECT_TRUE(contents->entries.empty());
}

// Journal bytes as a run writes them, record by record, for journals made by hand.
class JournalBytes {
 public:
  explicit JournalBytes(const std::string& folder) : bytes_("ORVRJ01\n", 8) {
    Record('H', Number(1766400000000000000, 8) + Number(4242, 4) + Text(folder));
  }
  JournalBytes& Intent(const struct stat& file, const std::string& oldName,
                       const std::string& newName) {
    return Record('R',
                  Number(file.st_dev, 8) + Number(file.st_ino, 8) + Text(oldName) + Text(newName));
  }
  JournalBytes& End(uint64_t renamed) { return Record('E', Number(1, 1) + Number(renamed, 8)); }
  const std::string& bytes() const { return bytes_; }

 private:
  static std::string Number(uint64_t value, int width) {
    std::string out;
    for (int k = 0; k < width; ++k)
      out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
    return out;
  }
  static std::string Text(const std::string& text) { return Number(text.size(), 4) + text; }
  JournalBytes& Record(char type, const std::string& payload) {
    std::string record = type + Number(payload.size(), 4) + payload;
    const uLong crc = ::crc32_z(0, reinterpret_cast<const Bytef*>(record.data()), record.size());
    bytes_ += record + Number(crc, 4);
    return *this;
  }
  std::string bytes_;
};

// A journal damaged before its end is told from one whose tail a crash tore: the renames before
// the damage are undone and the rest named, never trusted to name a file.
TEST_F(RenameUndo, DamageBeforeTheEndIsToldFromATornTail) {
  const RenameParams params = Params(Numbered(12));
  const Snapshot before = Take(folder);
  const RenameResult result = Run(params);
  ASSERT_EQ(result.renamed, 12u);
  const std::string path = result.journalPath;
  const std::string whole = test::TempDir::Read(path);
  // The third rename's record: a byte of its old name changed, its checksum left.
  const size_t third = whole.find("f002.jpg");
  ASSERT_NE(third, std::string::npos);
  // The fifth record and all after it gone, as a crash leaves a journal.
  const size_t fifth = whole.rfind('R', whole.find("f004.jpg"));

  struct Case {
    const char* what;
    std::string bytes;
    uint64_t damagedRecord;
    uint64_t renamesFromDamage;
    bool torn;
  };
  std::string flipped = whole;
  flipped[third] ^= 0x01;
  std::string zeroed = whole;
  std::fill(zeroed.begin() + static_cast<long>(third),
            zeroed.begin() + static_cast<long>(third) + 40, '\0');
  const Case cases[] = {
      {"a byte changed in record 3", flipped, 3, 10, false},
      {"bytes zeroed across records 3 and 4", zeroed, 3, 10, false},
      {"cut inside record 5", whole.substr(0, fifth + 7), 0, 0, true},
      {"zeros after the end", whole + std::string(4096, '\0'), 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(path, c.bytes);
    const Result<JournalContents> contents = ReadJournal(path);
    ASSERT_TRUE(contents) << contents.reason();
    EXPECT_EQ(contents->damagedRecord, c.damagedRecord);
    EXPECT_EQ(contents->renamesFromDamage, c.renamesFromDamage);
    EXPECT_EQ(contents->damagedTail, c.torn);
    EXPECT_FALSE(contents->headerDamaged);
  }

  Put(path, flipped);
  const UndoResult undo = UndoJournal(path);
  EXPECT_TRUE(undo.applied);
  EXPECT_EQ(undo.restored.size(), 2u);
  EXPECT_EQ(undo.error, "Journal damaged at record 3: 10 renames not undone.");
  const Snapshot after = Take(folder);
  EXPECT_EQ(after.count("f000.jpg") + after.count("f001.jpg"), 2u);
  EXPECT_EQ(after.count("trip03.jpg") + after.count("trip12.jpg"), 2u);
  EXPECT_EQ(after.size(), before.size());
  // Marked undone after the damage, where a reader finds it.
  EXPECT_TRUE(ReadJournal(path)->undone);
  EXPECT_FALSE(UndoJournal(path).applied);

  // Damage where the folder is named: nothing can be undone, and the journal says so.
  std::string header = whole;
  header[20] ^= 0x01;
  Put(path, header);
  const Result<JournalContents> headless = ReadJournal(path);
  ASSERT_TRUE(headless);
  EXPECT_TRUE(headless->headerDamaged);
  EXPECT_EQ(headless->renamed, 12u);
  EXPECT_FALSE(CanUndo(path));
  EXPECT_FALSE(FindLastJournal(journalDir, folder).has_value());
  const UndoResult refused = UndoJournal(path);
  EXPECT_FALSE(refused.applied);
  EXPECT_NE(refused.error.find("damaged where it names its folder"), std::string::npos);
}

// A name in a journal is a name in its folder, whatever the checksum says: a path, a step out
// of the folder, an empty name or one longer than a folder holds is damage, as the old name
// and as the new one, and no file is moved by it.
TEST_F(RenameUndo, NamesThatAreNoPlainFileNamesAreDamage) {
  const std::string trip = JoinPath(folder, "trip1.jpg");
  Put(trip, "renamed by the run");
  struct stat renamed {};
  ASSERT_EQ(::stat(trip.c_str(), &renamed), 0);
  // A file beside the folder, which "../outside.txt" as a new name would take into it.
  const std::string outside = dirs / "outside.txt";
  Put(outside, "beside the folder");
  struct stat beside {};
  ASSERT_EQ(::stat(outside.c_str(), &beside), 0);
  const std::string back = JoinPath(folder, "back.jpg");
  const std::string absolute = std::filesystem::canonical(folder).string();
  const std::string path = JoinPath(journalDir, "hand-made.journal");
  for (const std::string& name :
       {std::string("../outside.txt"), std::string("sub/a.jpg"), std::string("."),
        std::string(".."), std::string(), std::string("a\0b", 3), std::string(256, 'a')}) {
    for (const bool asOldName : {true, false}) {
      SCOPED_TRACE(name.size() > 20 ? name.substr(0, 20) + "..." : name);
      SCOPED_TRACE(asOldName ? "as the old name" : "as the new name");
      JournalBytes journal(absolute);
      if (asOldName)
        journal.Intent(renamed, name, "trip1.jpg");
      else
        journal.Intent(beside, "back.jpg", name);
      Put(path, journal.End(1).bytes());
      const Result<JournalContents> contents = ReadJournal(path);
      ASSERT_TRUE(contents);
      EXPECT_EQ(contents->damagedRecord, 1u);
      EXPECT_TRUE(contents->entries.empty());
      const UndoResult undo = UndoJournal(path);
      EXPECT_TRUE(undo.restored.empty());
      EXPECT_EQ(undo.error, "Journal damaged at record 1: 1 rename not undone.");
      EXPECT_EQ(test::TempDir::Read(trip), "renamed by the run");
      EXPECT_EQ(test::TempDir::Read(outside), "beside the folder");
      EXPECT_FALSE(PathExists(back));
    }
  }
  // The same journal with a plain name undoes the rename.
  Put(path, JournalBytes(absolute).Intent(renamed, "a.jpg", "trip1.jpg").End(1).bytes());
  EXPECT_EQ(UndoJournal(path).restored.size(), 1u);
  EXPECT_TRUE(PathExists(JoinPath(folder, "a.jpg")));
}

TEST_F(RenameUndo, ANewRunPrunesOldJournalsAndThoseBeyondTheNewestFifty) {
  std::filesystem::create_directories(journalDir);
  std::vector<std::string> fakes;
  for (int k = 10; k < 65; ++k) {
    fakes.push_back(journalDir + "/20000101T0000" + std::to_string(k) + ".000000000Z-1.journal");
    Put(fakes.back(), "old");
  }
  Put(journalDir + "/notes.txt", "kept");
  // The newest fake was last written 31 days ago.
  const timespec monthAgo{::time(nullptr) - 31 * 24 * 3600, 0};
  const timespec times[2] = {monthAgo, monthAgo};
  ASSERT_EQ(::utimensat(AT_FDCWD, fakes.back().c_str(), times, 0), 0);

  const RenameResult result = Run(Params({"a.jpg"}));
  const std::vector<std::string> kept = ListJournals(journalDir);
  ASSERT_EQ(kept.size(), 49u);
  EXPECT_EQ(kept[0], result.journalPath);
  // The 49 newest fakes but the month-old one: 16 to 63.
  EXPECT_EQ(kept[1], fakes[fakes.size() - 2]);
  EXPECT_EQ(kept.back(), fakes[6]);
  EXPECT_TRUE(PathExists(journalDir + "/notes.txt"));
}

}  // namespace
}  // namespace orv
