// The writers of the sections of a gallery page. Each appends its part of the page to `page`,
// with "\n" line breaks; the page goes to disk with CR LF once it is complete.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/generator/GalleryBuild.h"
#include "core/generator/ImageList.h"
#include "core/settings/Settings.h"

namespace orv {

// Ends the image table, its centre block and division, the body and the document.
inline constexpr std::string_view kPageClose = "</table></center></div></body></html>";

// From "<html>" to "</head>\n", the head-section file included.
void WriteDocumentHead(std::string& page, const GallerySettings& settings);
void WriteBodyTag(std::string& page, const GallerySettings& settings);
// "\n\n", the file's text, "\n\n"; nothing when the file cannot be read.
void AppendSnippetFile(std::string& page, const std::string& path);
// The whole text of a file, "" when it cannot be read.
std::string ReadSnippetFile(const std::string& path);
void WriteHeaderBlock(std::string& page, const PageSetupSettings& pageSetup);
void WriteHorizontalRule(std::string& page, const PageSetupSettings& pageSetup);
// The table made from linksFile; nothing when it cannot be read.
void WriteLinksTable(std::string& page, const GallerySettings& settings);
// The row of links to every page of the run; `pageIndex` is the page being written (from 0),
// -1 for the banner page.
void WritePageLinks(std::string& page, const RunState& state, const std::string& startFileName,
                    int startNumber, int pageIndex);

// The same row rendered once for a whole run: from page to page only the current page's link
// differs, and a large gallery would otherwise build every link of every page anew.
class PageLinksBlock {
 public:
  PageLinksBlock(const RunState& state, const std::string& startFileName, int startNumber);
  void AppendTo(std::string& page, int pageIndex) const;

 private:
  bool empty_ = true;
  bool frameView_ = false;
  std::string unmarked_;            // the whole block with no link marked as current
  std::vector<size_t> linkStarts_;  // where each link begins in unmarked_, and its end after
  std::vector<std::string> numbers_;
  std::string startFileName_;
};
// The thumbnails of one page, from state.imageCursor on; advances the cursor.
void WriteImageTable(std::string& page, RunState& state, const GallerySettings& settings,
                     const ImageEntries& images, const std::string& imagesHref);
// The "Page %i" heading of a Frame View page.
void WritePageHeading(std::string& page, const ImageLayoutSettings& layout, int pageIndex);

}  // namespace orv
