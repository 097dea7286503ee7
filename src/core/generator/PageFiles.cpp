#include "core/generator/PageFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "core/generator/HtmlText.h"
#include "core/generator/PageSections.h"
#include "core/platform/FileContent.h"
#include "core/platform/FileSystem.h"
#include "core/platform/HelperThread.h"
#include "core/platform/Paths.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// Shows what kept the file at `path` from being written; gives `outcome` back.
FileOutcome Report(FileOutcome outcome, const std::string& path, const std::string& error,
                   Messages& messages) {
  if (outcome != FileOutcome::Written) {
    std::string text = outcome == FileOutcome::OpenFailed ? "Error opening " : "Error writing ";
    text += path;
    text += '.';
    messages.ErrorWithCause(text, path, error);
  }
  return outcome;
}

// `pieces` only lends its room from one file to the next.
FileOutcome WriteFile(const std::string& path, const PageText& page,
                      std::vector<std::string_view>& pieces, Messages& messages) {
  page.Pieces(pieces);
  const Result<int> fd = CreateOrEmptyFile(path);
  if (!fd)
    return Report(FileOutcome::OpenFailed, path, fd.reason(), messages);
  if (const Status written = WritePiecesAndClose(*fd, pieces); !written)
    return Report(FileOutcome::WriteFailed, path, written.reason(), messages);
  return FileOutcome::Written;
}

}  // namespace

namespace {

// A file in the output directory; the root "/" keeps its one slash ("/p1.htm", not "//p1.htm").
std::string InOutputDir(const GallerySettings& settings, const std::string& name) {
  return JoinPath(settings.paths.outputDir, name);
}

}  // namespace

int StartNumber(const PageSetupSettings& pageSetup) {
  return pageSetup.startNumber.empty() ? 1 : Atoi(pageSetup.startNumber);
}

std::string NumberedPagePath(const GallerySettings& settings, long long number) {
  return InOutputDir(settings, settings.pageSetup.startFileName + std::to_string(number) + ".htm");
}

std::string FramesetPath(const GallerySettings& settings) {
  return InOutputDir(settings, settings.pageSetup.startFileName + "F.htm");
}

FileOutcome WriteBannerPage(const GallerySettings& settings, const RunState& state, int startNumber,
                            Messages& messages, UnreadFiles& unread) {
  const LinksScriptsSettings& linksScripts = settings.linksScripts;
  PageText page;
  unread.Note(SnippetFile::HeadSection, linksScripts.headSectionFile,
              WriteDocumentHead(page, settings));
  WriteBodyTag(page, settings);
  if (!linksScripts.bodySectionFile.empty()) {
    unread.Note(SnippetFile::BodySection, linksScripts.bodySectionFile,
                AppendSnippetFile(page, linksScripts.bodySectionFile));
  }
  if (!settings.pageSetup.headerText.empty())
    WriteHeaderBlock(page, settings.pageSetup);
  if (!linksScripts.linksFile.empty())
    unread.Note(SnippetFile::Links, linksScripts.linksFile, WriteLinksTable(page, settings));
  WritePageLinks(page, state, settings.pageSetup.startFileName, startNumber, -1);
  page += kPageClose;
  std::vector<std::string_view> pieces;
  return WriteFile(InOutputDir(settings, state.bannerFileName), page, pieces, messages);
}

FileOutcome WriteFrameset(const GallerySettings& settings, const RunState& state, int startNumber,
                          Messages& messages, UnreadFiles& unread) {
  const ImageLayoutSettings& layout = settings.imageLayout;
  const std::string firstPage =
      settings.pageSetup.startFileName + std::to_string(startNumber) + ".htm";
  PageText page;
  unread.Note(SnippetFile::HeadSection, settings.linksScripts.headSectionFile,
              WriteDocumentHead(page, settings));
  std::string banner =
      "<frameset rows=\"180,*\">\n<frame name=\"banner\" target=\"contents\" src=\"";
  banner += state.bannerFileName;
  banner += "\" ";
  banner += layout.bannerResizable ? "" : "noresize";
  banner += ">\n";
  std::string contents =
      "<frameset cols=\"150,*\">\n<frame name=\"contents\" target=\"main\" src=\"";
  contents += firstPage;
  contents += "\" ";
  contents += layout.contentsResizable ? "" : "noresize";
  contents += ">\n";
  page += layout.bannerFullLength ? banner : contents;
  page += layout.bannerFullLength ? contents : banner;
  page +=
      "<frame name=\"main\" src=\"\">\n"
      "</frameset>\n<noframes>\n<body>\n"
      "<p>This page uses frames, but your browser doesn't support them.</p>\n"
      "</body>\n</noframes>\n</frameset>\n</html>";
  std::vector<std::string_view> pieces;
  return WriteFile(FramesetPath(settings), page, pieces, messages);
}

namespace {

// Everything a run's numbered pages are made of, prepared once; Compose is called from several
// threads at a time and changes nothing shared.
class PageComposer {
 public:
  PageComposer(const GallerySettings& settings, const RunState& state, int startNumber,
               std::string imagesHref, UnreadFiles& unread)
      : settings_(settings),
        setup_(settings.pageSetup),
        linksScripts_(settings.linksScripts),
        frameView_(state.frameView),
        pageLinks_(state, setup_.startFileName, startNumber),
        imageTable_(settings, state.frameView, std::move(imagesHref)),
        heading_(settings.imageLayout),
        // What every page starts with is made once, up to the first snippet file: a snippet
        // file is read again for each page.
        headFixed_(linksScripts_.headSectionFile.empty()),
        headerFixed_(headFixed_ && linksScripts_.bodySectionFile.empty() && !frameView_),
        unread_(unread) {
    if (headFixed_) {
      PageText start;
      (void)WriteDocumentHead(start, settings);  // no head-section file to read
      WriteBodyTag(start, settings);
      if (headerFixed_ && !setup_.headerText.empty())
        WriteHeaderBlock(start, setup_);
      fixedStart_ = start.Bytes();
    }
  }

  // Page `i`, whose thumbnails start at cursor.imageCursor.
  void Compose(PageText& page, RunState& cursor, const GalleryImages& images, int i) const {
    page.Clear();
    if (headFixed_) {
      page.AppendDiskBytes(fixedStart_);
    } else {
      unread_.Note(SnippetFile::HeadSection, linksScripts_.headSectionFile,
                   WriteDocumentHead(page, settings_));
      WriteBodyTag(page, settings_);
    }
    if (!linksScripts_.bodySectionFile.empty()) {
      unread_.Note(SnippetFile::BodySection, linksScripts_.bodySectionFile,
                   AppendSnippetFile(page, linksScripts_.bodySectionFile));
    }
    if (frameView_) {
      heading_.AppendTo(page, i);
    } else {
      if (!headerFixed_ && !setup_.headerText.empty())
        WriteHeaderBlock(page, setup_);
      if (!linksScripts_.linksFile.empty()) {
        unread_.Note(SnippetFile::Links, linksScripts_.linksFile, WriteLinksTable(page, settings_));
      }
      if (setup_.pageLinksAbove) {
        if (setup_.hrAboveTopLinks)
          WriteHorizontalRule(page, setup_);
        pageLinks_.AppendTo(page, i);
        if (setup_.hrBelowTopLinks) {
          WriteHorizontalRule(page, setup_);
        } else {
          page += "<br>\n";
        }
      }
    }
    imageTable_.AppendTo(page, cursor, images);
    page += kPageClose;
    // The lower links follow the page close.
    if (!frameView_ && setup_.pageLinksBelow) {
      if (setup_.hrAboveBottomLinks)
        WriteHorizontalRule(page, setup_);
      pageLinks_.AppendTo(page, i);
      if (setup_.hrBelowBottomLinks)
        WriteHorizontalRule(page, setup_);
    }
  }

 private:
  const GallerySettings& settings_;
  const PageSetupSettings& setup_;
  const LinksScriptsSettings& linksScripts_;
  const bool frameView_;
  const PageLinksBlock pageLinks_;
  const ImageTable imageTable_;
  const PageHeading heading_;
  const bool headFixed_;
  const bool headerFixed_;
  UnreadFiles& unread_;
  std::string fixedStart_;
};

// Writes the numbered pages of a run on PageWriterCount threads. The calling thread takes the
// pages in turns of a few consecutive pages: it composes a turn's pages, opens their files one
// after another and hands the turn to the writers, which write and close the files while it
// goes on to the next turn. So the files are opened strictly in page order, and a page that
// cannot be opened stops the run as it would stop a run of one page after another: the pages
// before it are whole on disk and no later page is touched. No thread waits for another over a
// page: the opening thread writes a turn itself when every writer is busy, and a writer waits
// only when no turn is ready.
class PageRun {
 public:
  PageRun(const PageComposer& composer, const RunState& state, const GalleryImages& images,
          long long perPage, std::string pathPrefix, int startNumber, int pagesPerTurn)
      : composer_(composer),
        state_(state),
        images_(images),
        perPage_(perPage),
        pathPrefix_(std::move(pathPrefix)),
        startNumber_(startNumber),
        pagesPerTurn_(std::max(1, pagesPerTurn)) {}

  // The first page (in page order) that failed, or none.
  struct Failure {
    int page = -1;
    FileOutcome outcome = FileOutcome::Written;
    std::string path, error;
  };

  Failure Run(int writers) {
    // One turn for each writer, one being opened and one ready: the opening thread always finds
    // a turn that is free or that it can write itself.
    turns_.resize(static_cast<size_t>(writers) + 1);
    for (Turn& turn : turns_) {
      turn.pages.resize(static_cast<size_t>(pagesPerTurn_));
      free_.push_back(&turn);
    }
    std::vector<std::thread> helpers;
    for (int k = 1; k < writers; ++k) {
      try {
        helpers.emplace_back([this] { WriteTurns(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there are do the work
      }
    }
    OpenTurns();
    WriteTurns();
    for (std::thread& helper : helpers)
      helper.join();
    if (thrown_)
      std::rethrow_exception(thrown_);
    return failure_;
  }

 private:
  struct Page {
    PageText text;
    std::string path;
    int fd = -1;
  };
  struct Turn {
    std::vector<Page> pages;
    int first = 0;   // the page index of pages[0]
    int opened = 0;  // the pages whose files are open, from pages[0] on
  };

  // Composes and opens every turn in page order. Each turn's pages are composed before any of
  // its files is opened, so that nothing can go wrong between the opening of a file and the
  // writing of all of its bytes.
  void OpenTurns() {
    RunState cursor = state_;
    try {
      for (long long first = 0; first < state_.pageCount; first += pagesPerTurn_) {
        if (stopped_.load(std::memory_order_acquire))
          break;
        Turn& turn = FreeTurn();
        turn.first = static_cast<int>(first);
        turn.opened = 0;
        const int count =
            static_cast<int>(std::min<long long>(pagesPerTurn_, state_.pageCount - first));
        for (int p = 0; p < count; ++p) {
          const int i = turn.first + p;
          Page& page = turn.pages[static_cast<size_t>(p)];
          cursor.imageCursor = static_cast<int>(i * perPage_);
          cursor.allImagesPlaced = false;
          composer_.Compose(page.text, cursor, images_, i);
          page.path.assign(pathPrefix_);
          page.path += std::to_string(static_cast<long long>(startNumber_) + i);
          page.path += ".htm";
        }
        for (; turn.opened < count; ++turn.opened) {
          Page& page = turn.pages[static_cast<size_t>(turn.opened)];
          Result<int> fd = OpenFileForWriting(page.path);
          if (!fd) {
            Fail(turn.first + turn.opened, FileOutcome::OpenFailed, page.path, fd.reason());
            break;
          }
          page.fd = *fd;
        }
        HandOn(turn);
      }
    } catch (...) {
      Thrown();
    }
    const std::lock_guard<std::mutex> lock(lock_);
    allOpened_ = true;
    readyOrDone_.notify_all();
  }

  // A turn to compose and open: a free one, or else the oldest ready one, written here first.
  Turn& FreeTurn() {
    std::unique_lock<std::mutex> lock(lock_);
    if (!free_.empty()) {
      Turn* turn = free_.back();
      free_.pop_back();
      return *turn;
    }
    Turn* turn = ready_.front();
    ready_.pop_front();
    lock.unlock();
    WriteTurn(*turn);
    return *turn;
  }

  void HandOn(Turn& turn) {
    const std::lock_guard<std::mutex> lock(lock_);
    ready_.push_back(&turn);
    readyOrDone_.notify_one();
  }

  // Writes ready turns until every turn has been opened and written.
  void WriteTurns() {
    for (;;) {
      Turn* turn = nullptr;
      {
        std::unique_lock<std::mutex> lock(lock_);
        readyOrDone_.wait(lock, [this] { return !ready_.empty() || allOpened_; });
        if (ready_.empty())
          return;
        turn = ready_.front();
        ready_.pop_front();
      }
      WriteTurn(*turn);
      const std::lock_guard<std::mutex> lock(lock_);
      free_.push_back(turn);
    }
  }

  // Every open file of the turn gets all of its bytes, also after the run has stopped.
  void WriteTurn(Turn& turn) {
    std::vector<std::string_view> pieces;
    for (int p = 0; p < turn.opened; ++p) {
      Page& page = turn.pages[static_cast<size_t>(p)];
      const int fd = std::exchange(page.fd, -1);
      try {
        page.text.Pieces(pieces);
      } catch (...) {
        ::close(fd);
        Thrown();
        continue;
      }
      if (const Status written = ReplaceContentAndClose(fd, pieces); !written)
        Fail(turn.first + p, FileOutcome::WriteFailed, page.path, written.reason());
    }
    turn.opened = 0;
  }

  void Fail(int page, FileOutcome outcome, const std::string& path, const std::string& error) {
    const std::lock_guard<std::mutex> lock(failureLock_);
    if (failure_.page < 0 || page < failure_.page)
      failure_ = {page, outcome, path, error};
    stopped_.store(true, std::memory_order_release);
  }

  void Thrown() {
    const std::lock_guard<std::mutex> lock(failureLock_);
    if (!thrown_)
      thrown_ = std::current_exception();
    stopped_.store(true, std::memory_order_release);
  }

  const PageComposer& composer_;
  const RunState& state_;
  const GalleryImages& images_;
  const long long perPage_;
  const std::string pathPrefix_;
  const int startNumber_;
  const int pagesPerTurn_;
  std::vector<Turn> turns_;
  std::mutex lock_;  // guards the three below
  std::vector<Turn*> free_;
  std::deque<Turn*> ready_;  // opened, in page order, to be written
  bool allOpened_ = false;
  std::condition_variable readyOrDone_;
  std::atomic<bool> stopped_{false};
  std::mutex failureLock_;
  Failure failure_;
  std::exception_ptr thrown_;
};

}  // namespace

int PageWriterCount(long long pages, const LinksScriptsSettings& linksScripts) {
  constexpr long long kMostWriters = 4;
  constexpr uint64_t kMostSnippetBytes = 4 << 20;
  if (pages < 2)
    return 1;
  uint64_t snippetBytes = 0;
  for (const std::string* file :
       {&linksScripts.headSectionFile, &linksScripts.bodySectionFile, &linksScripts.linksFile}) {
    struct stat st {};
    if (!file->empty() && ::stat(file->c_str(), &st) == 0)
      snippetBytes += static_cast<uint64_t>(st.st_size);
  }
  if (snippetBytes > kMostSnippetBytes)
    return 1;
  const long long usable = UsableCores();
  return static_cast<int>(std::clamp(std::min(usable, pages), 1LL, kMostWriters));
}

int PagesPerTurn(long long pages, int writers, size_t pageBytes) {
  // Enough pages that handing the opening on costs little beside opening them, few enough that
  // every writer gets several turns and holds little memory.
  constexpr long long kMostPages = 32;
  constexpr size_t kTurnBytes = 256 << 10;
  if (writers < 2)
    return 1;
  const long long byMemory = static_cast<long long>(kTurnBytes / std::max<size_t>(pageBytes, 1));
  const long long bySharing = pages / (2LL * writers);
  return static_cast<int>(std::clamp(std::min({kMostPages, byMemory, bySharing}), 1LL, kMostPages));
}

FileOutcome WritePages(GallerySettings& settings, RunState& state, const GalleryImages& images,
                       Messages& messages, UnreadFiles& unread) {
  state = RunState();
  std::string imagesHref;
  if (const std::string& file = settings.linksScripts.imagesHrefFile; !file.empty()) {
    Result<std::string> read = ImagesHrefInDiskForm(file);
    if (read)
      imagesHref = std::move(read).value();
    else
      unread.Note(SnippetFile::ImagesHref, file, std::move(read).failure());
  }
  ImageLayoutSettings& layout = settings.imageLayout;
  if (!layout.galleryView) {
    state.frameView = true;
    layout.colCount = 1;
    layout.imageCols = "1";
  }
  const int startNumber = StartNumber(settings.pageSetup);
  // Counts beyond the two-digit fields can come from elsewhere: no product may overflow.
  const long long perPage = static_cast<long long>(layout.rowCount) * layout.colCount;
  const long long count = static_cast<long long>(images.size());
  const long long pages = count < perPage ? 1 : count / perPage + (count % perPage != 0 ? 1 : 0);
  state.pageCount = static_cast<int>(pages);

  if (state.frameView) {
    state.bannerFileName = settings.pageSetup.startFileName + "B.htm";
    if (WriteBannerPage(settings, state, startNumber, messages, unread) ==
            FileOutcome::WriteFailed ||
        WriteFrameset(settings, state, startNumber, messages, unread) == FileOutcome::WriteFailed) {
      return FileOutcome::WriteFailed;
    }
  }

  const PageComposer composer(settings, state, startNumber, std::move(imagesHref), unread);
  const int writers = PageWriterCount(pages, settings.linksScripts);
  int pagesPerTurn = 1;
  if (writers > 1) {
    // The first page tells how large the pages of the run are.
    PageText first;
    RunState cursor = state;
    composer.Compose(first, cursor, images, 0);
    pagesPerTurn = PagesPerTurn(pages, writers, first.size());
  }
  PageRun run(composer, state, images, perPage,
              InOutputDir(settings, settings.pageSetup.startFileName), startNumber, pagesPerTurn);
  const PageRun::Failure failure = run.Run(writers);
  // The cursor ends where one page after another would leave it: past the last page composed.
  const long long composed = failure.page < 0 ? pages : failure.page + 1;
  state.imageCursor = static_cast<int>(std::min(count, composed * perPage));
  state.allImagesPlaced = state.imageCursor >= count;
  return Report(failure.outcome, failure.path, failure.error, messages);
}

}  // namespace orv
