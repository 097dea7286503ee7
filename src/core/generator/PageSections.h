// The writers of the sections of a gallery page. Each appends its part of the page to `page`,
// whose line breaks are CR LF as they are put in.
#pragma once

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/generator/GalleryBuild.h"
#include "core/generator/ImageList.h"
#include "core/generator/PageText.h"
#include "core/platform/Result.h"
#include "core/settings/Settings.h"

namespace orv {

// Ends the image table, its centre block and division, the body and the document.
inline constexpr std::string_view kPageClose = "</table></center></div></body></html>";

// The files a page takes text from, besides its settings.
enum class SnippetFile { HeadSection, BodySection, ImagesHref, Links };

// The snippet and links files a build could not read, each once however many pages missed it,
// in the order of SnippetFile. Pages are composed on several threads at once: Note may be
// called from any of them.
class UnreadFiles {
 public:
  // Notes `file` at `path` when `read` failed.
  void Note(SnippetFile file, const std::string& path, const Status& read);
  std::vector<UnreadFile> Take();

 private:
  std::mutex lock_;
  std::array<std::optional<UnreadFile>, 4> files_;
};

// From "<html>" to "</head>\n", the head-section file included (how reading it went).
Status WriteDocumentHead(PageText& page, const GallerySettings& settings);
void WriteBodyTag(PageText& page, const GallerySettings& settings);
// "\n\n", the file's text, "\n\n"; nothing when the file cannot be read.
Status AppendSnippetFile(PageText& page, const std::string& path);
// The whole text of a file, "" when it cannot be read.
std::string ReadSnippetFile(const std::string& path);
void WriteHeaderBlock(PageText& page, const PageSetupSettings& pageSetup);
void WriteHorizontalRule(PageText& page, const PageSetupSettings& pageSetup);
// The table made from linksFile; nothing when it cannot be read.
Status WriteLinksTable(PageText& page, const GallerySettings& settings);
// The row of links to every page of the run; `pageIndex` is the page being written (from 0),
// -1 for the banner page.
void WritePageLinks(PageText& page, const RunState& state, const std::string& startFileName,
                    int startNumber, int pageIndex);

// The same row rendered once for a whole run, in disk form: from page to page only the current
// page's link differs, and a large gallery would otherwise build every link of every page
// anew. Pages refer to the rest of the row, so the block must outlive the pages written.
class PageLinksBlock {
 public:
  PageLinksBlock(const RunState& state, const std::string& startFileName, int startNumber);
  void AppendTo(PageText& page, int pageIndex) const;

 private:
  bool empty_ = true;
  bool frameView_ = false;
  std::string unmarked_;            // the whole block with no link marked as current
  std::vector<size_t> linkStarts_;  // where each link begins in unmarked_, and its end after
  std::vector<std::string> numbers_;
  std::string startFileName_;
};
// The table of thumbnails, with the parts that are the same on every page of a run (the table
// opening, the cell start, the end of each link with the images-href snippet) made once, in
// disk form. Pages refer to them, so the table must outlive the pages written.
class ImageTable {
 public:
  // `imagesHref`: the images-href snippet in disk form (see ImagesHrefInDiskForm).
  ImageTable(const GallerySettings& settings, bool frameView, std::string imagesHref);
  // The thumbnails of one page, from state.imageCursor on; advances the cursor.
  void AppendTo(PageText& page, RunState& state, const GalleryImages& images) const;

 private:
  const GallerySettings& settings_;
  std::string opening_;
  std::string cellStart_;
  // Between the two addresses of a cell: these three, the snippet in the middle held once
  // however long (the first holds all when there is no snippet).
  std::string linkTarget_;
  std::string imagesHref_;
  std::string linkClose_;
};
// The images-href snippet file as a page holds it, read once for a run.
Result<std::string> ImagesHrefInDiskForm(const std::string& path);
// One page's table from an ImageTable of its own.
void WriteImageTable(PageText& page, RunState& state, const GallerySettings& settings,
                     const ImageEntries& images, const std::string& imagesHref);
// The "Page %i" heading of a Frame View page.
void WritePageHeading(PageText& page, const ImageLayoutSettings& layout, int pageIndex);
// The same heading with everything but the number made once for a run.
class PageHeading {
 public:
  explicit PageHeading(const ImageLayoutSettings& layout);
  void AppendTo(PageText& page, int pageIndex) const;

 private:
  std::string start_;
};

}  // namespace orv
