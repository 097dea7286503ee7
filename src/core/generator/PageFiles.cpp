#include "core/generator/PageFiles.h"

#include "core/generator/HtmlText.h"
#include "core/generator/PageSections.h"
#include "core/platform/FileSystem.h"
#include "core/platform/Strings.h"

namespace orv {

namespace {

// `pieces` only lends its room from one file to the next.
FileOutcome WriteFile(const std::string& path, const PageText& page,
                      std::vector<std::string_view>& pieces, Messages& messages) {
  page.Pieces(pieces);
  bool writeFailed = false;
  std::string error;
  if (!WriteWholeFile(path, pieces, &writeFailed, &error)) {
    messages.Show(WithSystemReason("Error opening " + path + ".", path, error));
    return FileOutcome::OpenFailed;
  }
  if (writeFailed) {
    messages.Show(WithSystemReason("Error writing " + path + ".", path, error));
    return FileOutcome::WriteFailed;
  }
  return FileOutcome::Written;
}

}  // namespace

namespace {

// A file in the output directory; the root "/" keeps its one slash ("/p1.htm", not "//p1.htm").
std::string InOutputDir(const GallerySettings& settings, const std::string& name) {
  const std::string& dir = settings.paths.outputDir;
  return (!dir.empty() && dir.back() == '/' ? dir : dir + "/") + name;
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
                            Messages& messages) {
  PageText page;
  WriteDocumentHead(page, settings);
  WriteBodyTag(page, settings);
  if (!settings.linksScripts.bodySectionFile.empty()) {
    AppendSnippetFile(page, settings.linksScripts.bodySectionFile);
  }
  if (!settings.pageSetup.headerText.empty())
    WriteHeaderBlock(page, settings.pageSetup);
  if (!settings.linksScripts.linksFile.empty())
    WriteLinksTable(page, settings);
  WritePageLinks(page, state, settings.pageSetup.startFileName, startNumber, -1);
  page += kPageClose;
  std::vector<std::string_view> pieces;
  return WriteFile(InOutputDir(settings, state.bannerFileName), page, pieces, messages);
}

FileOutcome WriteFrameset(const GallerySettings& settings, const RunState& state, int startNumber,
                          Messages& messages) {
  const ImageLayoutSettings& layout = settings.imageLayout;
  const std::string firstPage =
      settings.pageSetup.startFileName + std::to_string(startNumber) + ".htm";
  PageText page;
  WriteDocumentHead(page, settings);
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

FileOutcome WritePages(GallerySettings& settings, RunState& state, const GalleryImages& images,
                       Messages& messages) {
  state = RunState();
  std::string imagesHref;
  if (!settings.linksScripts.imagesHrefFile.empty()) {
    imagesHref = ImagesHrefInDiskForm(settings.linksScripts.imagesHrefFile);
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
    if (WriteBannerPage(settings, state, startNumber, messages) == FileOutcome::WriteFailed ||
        WriteFrameset(settings, state, startNumber, messages) == FileOutcome::WriteFailed) {
      return FileOutcome::WriteFailed;
    }
  }

  const PageSetupSettings& setup = settings.pageSetup;
  const LinksScriptsSettings& linksScripts = settings.linksScripts;
  const PageLinksBlock pageLinks(state, setup.startFileName, startNumber);
  const ImageTable imageTable(settings, state.frameView, std::move(imagesHref));
  const PageHeading heading(layout);
  // What every page starts with is made once, up to the first snippet file: a snippet file is
  // read again for each page.
  const bool headFixed = linksScripts.headSectionFile.empty();
  const bool headerFixed = headFixed && linksScripts.bodySectionFile.empty() && !state.frameView;
  std::string fixedStart;
  if (headFixed) {
    PageText start;
    WriteDocumentHead(start, settings);
    WriteBodyTag(start, settings);
    if (headerFixed && !setup.headerText.empty())
      WriteHeaderBlock(start, setup);
    fixedStart = start.Bytes();
  }
  PageText page;
  std::vector<std::string_view> pieces;
  // Each page's path is the same prefix and its number.
  const std::string pathPrefix = InOutputDir(settings, setup.startFileName);
  std::string path = pathPrefix;
  for (int i = 0; i < state.pageCount && !state.allImagesPlaced; ++i) {
    page.Clear();
    if (headFixed) {
      page.AppendDiskBytes(fixedStart);
    } else {
      WriteDocumentHead(page, settings);
      WriteBodyTag(page, settings);
    }
    if (!linksScripts.bodySectionFile.empty()) {
      AppendSnippetFile(page, linksScripts.bodySectionFile);
    }
    if (state.frameView) {
      heading.AppendTo(page, i);
    } else {
      if (!headerFixed && !setup.headerText.empty())
        WriteHeaderBlock(page, setup);
      if (!linksScripts.linksFile.empty())
        WriteLinksTable(page, settings);
      if (setup.pageLinksAbove) {
        if (setup.hrAboveTopLinks)
          WriteHorizontalRule(page, setup);
        pageLinks.AppendTo(page, i);
        if (setup.hrBelowTopLinks) {
          WriteHorizontalRule(page, setup);
        } else {
          page += "<br>\n";
        }
      }
    }
    imageTable.AppendTo(page, state, images);
    page += kPageClose;
    // The lower links follow the page close.
    if (!state.frameView && setup.pageLinksBelow) {
      if (setup.hrAboveBottomLinks)
        WriteHorizontalRule(page, setup);
      pageLinks.AppendTo(page, i);
      if (setup.hrBelowBottomLinks)
        WriteHorizontalRule(page, setup);
    }
    path.resize(pathPrefix.size());
    path += std::to_string(static_cast<long long>(startNumber) + i);
    path += ".htm";
    const FileOutcome outcome = WriteFile(path, page, pieces, messages);
    if (outcome != FileOutcome::Written)
      return outcome;
  }
  return FileOutcome::Written;
}

}  // namespace orv
