#include "core/generator/PageFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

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

// Writes the numbered pages of a run on PageWriterCount threads. The pages are composed and
// written side by side but opened strictly in page order, so a page that cannot be opened stops
// the run as it would stop a run of one page after another: the pages before it are whole on
// disk and no later page is touched.
class PageRun {
 public:
  PageRun(const PageComposer& composer, const RunState& state, const GalleryImages& images,
          long long perPage, std::string pathPrefix, int startNumber)
      : composer_(composer),
        state_(state),
        images_(images),
        perPage_(perPage),
        pathPrefix_(std::move(pathPrefix)),
        startNumber_(startNumber) {}

  // The first page (in page order) that failed, or none.
  struct Failure {
    int page = -1;
    FileOutcome outcome = FileOutcome::Written;
    std::string path, error;
  };

  Failure Run(int writers) {
    std::vector<std::thread> helpers;
    for (int k = 1; k < writers; ++k) {
      try {
        helpers.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // no more threads to be had: the ones there are do the work
      }
    }
    Work();
    for (std::thread& helper : helpers)
      helper.join();
    if (thrown_)
      std::rethrow_exception(thrown_);
    return failure_;
  }

 private:
  static constexpr int kStopped = -1;

  void Work() {
    try {
      PageText page;
      std::vector<std::string_view> pieces;
      std::string path;
      RunState cursor = state_;
      for (;;) {
        const int i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= state_.pageCount || openTurn_.load(std::memory_order_acquire) == kStopped)
          return;
        cursor.imageCursor = static_cast<int>(i * perPage_);
        cursor.allImagesPlaced = false;
        composer_.Compose(page, cursor, images_, i);
        path.assign(pathPrefix_);
        path += std::to_string(static_cast<long long>(startNumber_) + i);
        path += ".htm";
        // This page's turn to be opened comes when every page before it has been opened.
        for (int turn = openTurn_.load(std::memory_order_acquire); turn != i;
             turn = openTurn_.load(std::memory_order_acquire)) {
          if (turn == kStopped)
            return;
          openTurn_.wait(turn, std::memory_order_acquire);
        }
        const Result<int> fd = OpenFileForWriting(path);
        if (!fd) {
          Fail(i, FileOutcome::OpenFailed, path, fd.reason());
          return;
        }
        // A run that has stopped meanwhile stays stopped.
        int expected = i;
        if (openTurn_.compare_exchange_strong(expected, i + 1, std::memory_order_acq_rel))
          openTurn_.notify_all();
        page.Pieces(pieces);
        if (const Status written = ReplaceContentAndClose(*fd, pieces); !written) {
          Fail(i, FileOutcome::WriteFailed, path, written.reason());
          return;
        }
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(failureLock_);
      if (!thrown_)
        thrown_ = std::current_exception();
      Stop();
    }
  }

  void Fail(int page, FileOutcome outcome, const std::string& path, const std::string& error) {
    const std::lock_guard<std::mutex> lock(failureLock_);
    if (failure_.page < 0 || page < failure_.page)
      failure_ = {page, outcome, path, error};
    Stop();
  }

  void Stop() {
    openTurn_.store(kStopped, std::memory_order_release);
    openTurn_.notify_all();
  }

  const PageComposer& composer_;
  const RunState& state_;
  const GalleryImages& images_;
  const long long perPage_;
  const std::string pathPrefix_;
  const int startNumber_;
  std::atomic<int> next_{0};      // the next page to be taken on
  std::atomic<int> openTurn_{0};  // the page whose turn it is to be opened, or kStopped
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
  PageRun run(composer, state, images, perPage,
              InOutputDir(settings, settings.pageSetup.startFileName), startNumber);
  const PageRun::Failure failure = run.Run(PageWriterCount(pages, settings.linksScripts));
  // The cursor ends where one page after another would leave it: past the last page composed.
  const long long composed = failure.page < 0 ? pages : failure.page + 1;
  state.imageCursor = static_cast<int>(std::min(count, composed * perPage));
  state.allImagesPlaced = state.imageCursor >= count;
  return Report(failure.outcome, failure.path, failure.error, messages);
}

}  // namespace orv
