#include "core/rename/RenameWorker.h"

#include <fcntl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/platform/FileSystem.h"
#include "core/platform/HelperThread.h"
#include "core/rename/RenameJournal.h"

namespace orv {

namespace {

JournalEnd JournalEndOf(RenameOutcome outcome) {
  switch (outcome) {
    case RenameOutcome::Stopped:
      return JournalEnd::Stopped;
    case RenameOutcome::Failed:
      return JournalEnd::Failed;
    case RenameOutcome::Completed:
      break;
  }
  return JournalEnd::Completed;
}

}  // namespace

void ShowRenameFailed(Messages& messages, const std::string& oldPath, const std::string& newPath,
                      const std::string& reason) {
  if (reason == SystemReason(ENAMETOOLONG)) {
    messages.ErrorWithCause(
        fmt::format("Couldn't rename {} to {}.\nThe new name is too long for the file system.",
                    oldPath, newPath),
        newPath, reason, "Error", MessageIcon::Error);
    return;
  }
  // A file that vanished is the old one; every other refusal concerns the new name.
  messages.ErrorWithCause(
      fmt::format(
          "Couldn't rename {} to {}.\nThe file {} might already exist.\nTry renaming all your "
          "files to something else first\nand then try to rename them back to the name you want.",
          oldPath, newPath, newPath),
      reason == SystemReason(ENOENT) ? oldPath : newPath, reason, "Error", MessageIcon::Error);
}

std::string JournalStartFailedText(const std::string& journalDir, const std::string& reason) {
  return fmt::format(
      "Couldn't start the undo journal in\n{}:\n{}\nNothing was renamed: a run is only made "
      "when it can be undone.",
      journalDir, reason);
}

std::string JournalWriteFailedText(const std::string& journalPath, const std::string& reason,
                                   const std::string& oldPath) {
  return fmt::format(
      "Couldn't write the undo journal\n{}:\n{}\nThe run stopped before renaming {}, so that "
      "no file is renamed without a record. The files renamed before it can be undone.",
      journalPath, reason, oldPath);
}

void PlanFile(const RenameParams& params, size_t index, const RenameOptions& options,
              PlannedRename& paths) {
  const RenameEntry& entry = params.workFiles[index];
  const size_t width = NumberWidth(params.firstNumber, params.workFiles.size());
  const std::string number =
      NumberText(static_cast<int64_t>(params.firstNumber) + static_cast<int64_t>(index), width);
  PutOldPath(paths.oldPath, params.batchDir, entry);
  PutNewPath(paths.newPath, params.batchDir, entry, params.newName, number, options);
}

namespace {

// The paths of a file of the run from its names inside the run's `folder` (with its "/").
PlannedRename PathsOf(const std::string& folder, const char* oldName, const char* newName) {
  return {folder + oldName, folder + newName};
}

// The files of one journal write, planned under one set of options: each file's old and new
// name inside the run's folder, NUL after each, one file after the other, so that the renames
// read their names in order from one piece of memory. The paths are made only for what shows
// them.
struct PlannedBatch {
  size_t start = 0;
  size_t end = 0;
  RenameOptions options;
  std::string names;
  struct NamesAt {
    uint32_t oldName;
    uint32_t newName;
  };
  std::vector<NamesAt> namesAt;
  Status recorded;  // whether the records reached the journal

  const char* OldName(size_t k) const { return names.data() + namesAt[k - start].oldName; }
  const char* NewName(size_t k) const { return names.data() + namesAt[k - start].newName; }
};

// Files planned ahead at a time; a batch the run must wait for is smaller, so that its first
// rename comes soon and the next batch is planned beside the rest of it.
constexpr size_t kBatch = 256;
constexpr size_t kWaitedBatch = 64;

// Plans up to `most` files from `start` under `options` into `batch` and records them in one
// write.
void PlanBatch(const RenameParams& params, RenameJournal* journal, size_t start,
               const RenameOptions& options, size_t most, PlannedBatch& batch) {
  batch.start = start;
  batch.end = std::min(params.workFiles.size(), start + most);
  batch.options = options;
  batch.names.clear();
  batch.namesAt.clear();
  const size_t width = NumberWidth(params.firstNumber, params.workFiles.size());
  for (size_t j = start; j < batch.end; ++j) {
    const RenameEntry& entry = params.workFiles[j];
    const auto oldName = static_cast<uint32_t>(batch.names.size());
    batch.names.append(entry.baseName).append(entry.extension).push_back('\0');
    const auto newName = static_cast<uint32_t>(batch.names.size());
    AppendNewName(batch.names, entry, params.newName,
                  static_cast<int64_t>(params.firstNumber) + static_cast<int64_t>(j), width,
                  options);
    // Recorded from the names just planned, whose lengths are known here.
    if (journal != nullptr) {
      const std::string_view names(batch.names);
      journal->AddIntent(names.substr(oldName, newName - oldName - 1), names.substr(newName),
                         entry.inode);
    }
    batch.names.push_back('\0');
    batch.namesAt.push_back({oldName, newName});
  }
  batch.recorded = journal == nullptr ? Ok() : journal->WriteIntents();
}

// Plans and records the next batch on a thread of its own while the current one is renamed,
// so that the renames wait neither for the planning nor for the journal's write and sync.
// One thread at a time uses the journal: this one from Ahead until the batch is taken or
// the planner settled. Without a thread (`beside` false, or none to be had) the next batch is
// planned and recorded at once, on the run's thread.
class AheadPlanner {
 public:
  AheadPlanner(const RenameParams& params, RenameJournal* journal, bool beside)
      : params_(params), journal_(journal), planHere_(!beside) {}

  // Starts planning the files from `start` under `options`.
  void Ahead(size_t start, const RenameOptions& options) {
    Settle();
    ready_ = false;
    if (!planHere_ && !helper_.running())
      planHere_ = !helper_.Start([this] { Loop(); });
    if (planHere_) {
      PlanBatch(params_, journal_, start, options, kBatch, ahead_);
      ready_ = true;
      return;
    }
    {
      const std::lock_guard<std::mutex> lock(helper_.mutex);
      start_ = start;
      options_ = options;
      busy_ = true;
    }
    helper_.wake.notify_one();
  }

  // Puts in `batch` the files from `start` under `options`: the batch planned ahead when it is
  // that one, else one planned now.
  void Take(size_t start, const RenameOptions& options, PlannedBatch& batch) {
    Settle();
    if (ready_ && ahead_.start == start && ahead_.options == options) {
      std::swap(ahead_, batch);
    } else {
      PlanBatch(params_, journal_, start, options, kWaitedBatch, batch);
    }
    ready_ = false;
  }

  // Waits until no batch is being planned: the journal is the caller's again.
  void Settle() {
    std::unique_lock<std::mutex> lock(helper_.mutex);
    done_.wait(lock, [this] { return !busy_; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(helper_.mutex);
    for (;;) {
      helper_.wake.wait(lock, [this] { return busy_ || helper_.quit; });
      if (!busy_)
        return;
      lock.unlock();
      PlanBatch(params_, journal_, start_, options_, kBatch, ahead_);
      lock.lock();
      busy_ = false;
      ready_ = true;
      done_.notify_one();
    }
  }

  const RenameParams& params_;
  RenameJournal* journal_;
  bool planHere_;
  std::condition_variable done_;
  bool busy_ = false;   // a batch is being planned
  bool ready_ = false;  // ahead_ holds the batch last asked for
  size_t start_ = 0;
  RenameOptions options_;
  PlannedBatch ahead_;
  // Last, so that the thread has ended before anything it uses goes.
  HelperThread helper_;
};

// Tells a RenameObserver that reports the files renamed of them, from a thread of its own: the
// run only counts its renames. The files renamed so far are looked at every millisecond, and
// at once when the run must know they were told of (Flush). Without a thread (`beside` false,
// or none to be had), the run tells of them itself, a batch at a time.
class RenamedFilesReporter {
 public:
  RenamedFilesReporter(RenameObserver& observer, bool beside)
      : observer_(observer), active_(observer.ReportsRenamedFiles()), beside_(beside) {}
  ~RenamedFilesReporter() { Flush(); }
  RenamedFilesReporter(const RenamedFilesReporter&) = delete;
  RenamedFilesReporter& operator=(const RenamedFilesReporter&) = delete;

  void Start() {
    if (active_ && beside_)
      helper_.Start([this] { Loop(); });
  }
  // `done` files of the run are renamed.
  void Renamed(size_t done) {
    if (!active_)
      return;
    done_.store(done, std::memory_order_release);
    if (!helper_.running() && done - told_ >= kBatch)
      TellUpTo(done);
  }
  // Returns once every file renamed so far was told of.
  void Flush() {
    if (!active_)
      return;
    const size_t done = done_.load(std::memory_order_relaxed);
    if (!helper_.running()) {
      TellUpTo(done);
      return;
    }
    std::unique_lock<std::mutex> lock(helper_.mutex);
    if (flushed_ >= done)
      return;
    flushWanted_ = true;
    helper_.wake.notify_one();
    flushDone_.wait(lock, [&] { return !flushWanted_ && flushed_ >= done; });
  }

 private:
  void TellUpTo(size_t done) {
    if (done > told_) {
      observer_.FilesRenamed(told_, done);
      told_ = done;
    }
  }

  void Loop() {
    std::unique_lock<std::mutex> lock(helper_.mutex);
    for (;;) {
      helper_.wake.wait_for(lock, std::chrono::milliseconds(1),
                            [&] { return helper_.quit || flushWanted_; });
      const bool flush = flushWanted_;
      const bool quit = helper_.quit;
      lock.unlock();
      const size_t done = done_.load(std::memory_order_acquire);
      // A batch of files at a time, so that the observer writes in large pieces, and the rest
      // at least every kTellEvery, so that someone watching a slow run sees it go.
      const auto now = std::chrono::steady_clock::now();
      if (flush || quit || done - told_ >= kBatch || now - lastTold_ >= kTellEvery) {
        TellUpTo(done);
        lastTold_ = now;
      }
      lock.lock();
      if (flush) {
        flushed_ = done;
        flushWanted_ = false;
        flushDone_.notify_one();
      }
      if (quit)
        return;
    }
  }

  static constexpr std::chrono::milliseconds kTellEvery{50};

  RenameObserver& observer_;
  const bool active_;
  const bool beside_;
  std::atomic<size_t> done_{0};  // files renamed, as the run said
  size_t told_ = 0;              // used by the thread, or by the run when there is none
  std::chrono::steady_clock::time_point lastTold_;  // used by the thread
  std::condition_variable flushDone_;
  bool flushWanted_ = false;  // under helper_.mutex, as flushed_
  size_t flushed_ = 0;        // files told of, after a flush
  // Last, so that the thread has ended before anything it uses goes.
  HelperThread helper_;
};

// The run's messages, each after every file renamed before it was told of, so that what the
// observer shows of the files and the messages come in the order of the run.
class ReportedFirst : public Messages {
 public:
  ReportedFirst(Messages& messages, RenamedFilesReporter& reporter)
      : messages_(messages), reporter_(reporter) {}
  MessageAnswer Show(const Message& message) override {
    reporter_.Flush();
    return messages_.Show(message);
  }

 private:
  Messages& messages_;
  RenamedFilesReporter& reporter_;
};

}  // namespace

RenameResult RunRename(const RenameParams& params, RenameObserver& observer, Messages& runMessages,
                       const std::atomic<bool>& stopRequested) {
  RenameResult result;
  const size_t count = params.workFiles.size();
  observer.RunStarted(count);
  // The planner and the reporter work beside the renames only where they get a core of their
  // own: on a single core a thread beside the run only takes turns with it, and each switch
  // costs more than the work it takes off the run.
  const bool beside = UsableCores() > 1;
  RenamedFilesReporter reporter(observer, beside);
  reporter.Start();
  ReportedFirst messages(runMessages, reporter);

  std::unique_ptr<RenameJournal> journal;
  if (!params.journalDir.empty()) {
    Result<std::unique_ptr<RenameJournal>> begun =
        RenameJournal::Begin(params.journalDir, params.batchDir);
    if (!begun) {
      result.outcome = RenameOutcome::Failed;
      result.journalFailed = true;
      messages.Error(JournalStartFailedText(params.journalDir, begun.reason()), "Error",
                     MessageIcon::Error);
      observer.RunFailed();
      return result;
    }
    journal = std::move(begun).value();
  }
  // The files are planned and recorded in batches, one journal write for each, ahead of their
  // renames: once a batch's first file is renamed, the next batch is planned and recorded
  // while the rest of it is renamed. A batch planned under options that have changed since is
  // planned and recorded again from the file the run has come to; the records of renames that
  // never happened are passed over by an undo, as those of a run killed between its record
  // and its rename.
  AheadPlanner planner(params, journal.get(), beside);
  // Records how the run ended; a run that renamed nothing leaves no journal behind.
  auto finishJournal = [&] {
    if (!journal)
      return;
    planner.Settle();
    // A run whose end cannot be recorded reads as one cut short, and is undone by its intents.
    (void)journal->Finish(JournalEndOf(result.outcome), result.renamed);
    if (result.renamed > 0)
      result.journalPath = journal->path();
    journal.reset();
  };
  // Every file lies in the run's folder: opened once, each rename names two files in it.
  const std::string folder = JoinPath(params.batchDir, "");
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const FdCloser closeFolder{folderFd};
  const bool showsCurrent = observer.ShowsCurrent();
  PlannedBatch batch;
  for (size_t k = 0; k < count; ++k) {
    if (stopRequested.load()) {
      result.outcome = RenameOutcome::Stopped;
      break;
    }
    const RenameOptions options = observer.CurrentOptions();
    if (k == batch.end || !(options == batch.options)) {
      planner.Take(k, options, batch);
      if (!batch.recorded) {
        const PlannedRename paths = PathsOf(folder, batch.OldName(k), batch.NewName(k));
        result.outcome = RenameOutcome::Failed;
        result.journalFailed = true;
        result.failedOldPath = paths.oldPath;
        result.failedNewPath = paths.newPath;
        const std::string journalPath = journal->path();
        finishJournal();
        messages.Error(JournalWriteFailedText(journalPath, batch.recorded.reason(), paths.oldPath),
                       "Error", MessageIcon::Error);
        observer.RunFailed();
        return result;
      }
    }
    const char* const oldName = batch.OldName(k);
    const char* const newName = batch.NewName(k);
    if (params.pause.count() > 0)
      std::this_thread::sleep_for(params.pause);
    if (showsCurrent) {
      const PlannedRename paths = PathsOf(folder, oldName, newName);
      observer.ShowCurrent(paths.oldPath, paths.newPath);
    }
    const Status renamed = [&] {
      if (folderFd >= 0 && oldName[0] != '\0' && newName[0] != '\0')
        return RenameNoReplaceAt(folderFd, oldName, newName);
      const PlannedRename paths = PathsOf(folder, oldName, newName);
      return RenameNoReplace(paths.oldPath, paths.newPath);
    }();
    if (!renamed) {
      const PlannedRename paths = PathsOf(folder, oldName, newName);
      result.outcome = RenameOutcome::Failed;
      result.failedOldPath = paths.oldPath;
      result.failedNewPath = paths.newPath;
      finishJournal();
      ShowRenameFailed(messages, paths.oldPath, paths.newPath, renamed.reason());
      observer.RunFailed();
      // Files before the failed one carry their new names now: the list shows the folder as
      // it is, so that none of them is picked again under its old name.
      observer.Refresh();
      return result;
    }
    ++result.renamed;
    reporter.Renamed(result.renamed);
    observer.FileDone(result.renamed, count);
    if (k == batch.start && batch.end < count)
      planner.Ahead(batch.end, batch.options);
  }
  finishJournal();
  reporter.Flush();
  observer.RunEnded();
  observer.Refresh();
  if (params.announceEnd)
    messages.Report(kRenameCompleteText);
  return result;
}

}  // namespace orv
